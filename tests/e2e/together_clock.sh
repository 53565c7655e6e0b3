#!/usr/bin/env bash
# A together player's clock as the real program sees it, each player to a
# kernel-timed DDP receiver of its own on 127.0.0.1, all three at once:
#  - its wall clock stepped 100 s ahead while it plays (libfaketime reading
#    an offset from a file the test rewrites; the monotonic clock left true):
#    one line, one seek, no crash, and the frames are the capture's again
#    on the new clock;
#  - a start time 3 s ahead: one line, black frames until then, then the
#    capture's frames from the start;
#  - a start time 20 s ago: it joins in progress with the capture's frames.
# About 10 s.
set -u
program=${1:?usage: together_clock.sh glowtessera glowtessera-capture}
capture=${2:?}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/frames.sh"
export SDL_AUDIODRIVER=nosuchdriver PULSE_SERVER="unix:$work/no-sound-server"
here=$(dirname "$0")
faketime_lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -n1)
[ -n "$faketime_lib" ] || { echo "SKIP: libfaketime is not installed (Debian package faketime)"; exit 77; }

"$capture" --raw "$work/pass.raw" || { fail "the capture did not run"; exit 1; }
ports=($(free_port) $(free_port) $(free_port))
for port in "${ports[@]}"; do
  python3 "$here/together_receivers.py" listen 9 "$port" >"$work/arrivals.$port" &
done
sleep 0.3
now=$(date +%s)
play() {
  local i=$1
  shift
  "$@" --together --silent --no-window --fps 60 --panel "ddp://127.0.0.1:${ports[$i]}" >"$work/out$i" 2>"$work/err$i" &
  pids[$i]=$!
}
echo "+0" >"$work/offset"
LD_PRELOAD=$faketime_lib FAKETIME_TIMESTAMP_FILE="$work/offset" FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 \
  play 0 "$program"
play 1 "$program" --start-at $((now + 3))
play 2 "$program" --start-at $((now - 20))
sleep 4
step_at=$(date +%s.%N)
echo "+100" >"$work/offset"
sleep 4
for pid in "${pids[@]}"; do kill -TERM "$pid"; done
for i in 0 1 2; do
  await_end "${pids[$i]}" 5
  [ "$end_status" = 0 ] && pass "player $i: SIGTERM ends it with status 0" || fail "player $i: status $end_status"
done
wait

judge() {
  local what=$1 i=$2 result
  shift 2
  if result=$(python3 "$here/together_receivers.py" follows "$work/arrivals.${ports[$i]}" "$work/pass.raw" 60 "$@"); then
    pass "$what: $result"
  else
    fail "$what: $result"
  fi
}
[ "$(grep -c "stepped" "$work/err0")" = 1 ] && grep -q "^The wall clock stepped by +100\.[0-9]* s: the show seeks" "$work/err0" &&
  pass "a clock step: one line: $(grep stepped "$work/err0")" || { fail "a clock step: standard error was:"; cat "$work/err0"; }
judge "a clock step: frames on the clock before and after it" 0 1767225600 "$step_at" 100
[ "$(grep -c "Waiting for the show to start at" "$work/err1")" = 1 ] && pass "a start ahead: one line: $(grep Waiting "$work/err1")" ||
  { fail "a start ahead: standard error was:"; cat "$work/err1"; }
judge "a start ahead: black, then the show from its start" 1 "$((now + 3))"
grep -q "^Joined the show at 0:2[01]\.[0-9]* of its pass" "$work/err2" && pass "a start 20 s ago: $(grep Joined "$work/err2")" ||
  { fail "a start 20 s ago: standard error was:"; cat "$work/err2"; }
judge "a start 20 s ago: the show in progress" 2 "$((now - 20))"
verdict
