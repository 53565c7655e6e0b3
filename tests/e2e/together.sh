#!/usr/bin/env bash
# Players in step: three together players (--no-window --silent --fps 60)
# started 0, 2.3 and 7.9 s apart, each to a DDP receiver of its own on
# 127.0.0.1; each frame index arrives at all three within 1 ms (99th
# percentile), with the capture's bytes for that frame of a fresh pass.
# 14 s of shared play after the last start keep the test short; the lead of
# the first player shows the joins, and 840 frames the spread.
# SHARED_SECONDS=60 plays a minute together instead.
set -u
shared=${SHARED_SECONDS:-14}
program=${1:?usage: together.sh glowtessera glowtessera-capture}
capture=${2:?}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/frames.sh"
export SDL_AUDIODRIVER=nosuchdriver PULSE_SERVER="unix:$work/no-sound-server"
here=$(dirname "$0")

"$capture" --raw "$work/pass.raw" || { fail "the capture did not run"; exit 1; }
ports=($(free_port) $(free_port) $(free_port))
python3 "$here/together_receivers.py" listen "$(awk -v s="$shared" 'BEGIN { print s + 9.5 }')" "${ports[@]}" >"$work/arrivals" &
receivers=$!
sleep 0.3
pids=()
for i in 0 1 2; do
  [ "$i" = 1 ] && sleep 2.3
  [ "$i" = 2 ] && sleep 5.6
  "$program" --together --silent --no-window --fps 60 --panel "ddp://127.0.0.1:${ports[$i]}" \
    >"$work/out$i" 2>"$work/err$i" &
  pids+=($!)
done
sleep "$shared"
for pid in "${pids[@]}"; do kill -TERM "$pid"; done
for pid in "${pids[@]}"; do await_end "$pid" 5; [ "$end_status" = 0 ] || fail "a player ended with $end_status"; done
wait "$receivers"
grep -q "Joined the show at" "$work/err2" && pass "the last player joined in progress" ||
  { fail "the last player did not say it joined"; cat "$work/err2"; }
if result=$(python3 "$here/together_receivers.py" check "$work/arrivals" "$work/pass.raw" 60); then
  pass "in step: $result"
else
  fail "not in step: $result"
fi
verdict
