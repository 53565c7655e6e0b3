#!/usr/bin/env bash
# The service protocol on a notify socket of the test's own, as systemd would
# set it up (NOTIFY_SOCKET, WATCHDOG_USEC, WATCHDOG_PID), the player started as
# the unit starts it, from a settings file: READY=1 once the demo
# plays; WATCHDOG=1 about every quarter of the watchdog period, never more than
# half a period apart, from the frame loop (the player's only thread), none
# while the process is stopped and again once it goes on; none at all when the
# watchdog is meant for another process. Then SIGTERM ends it with "Exiting..".
# A bad settings file ends it with one line and status 2 before anything opens.
set -u
source "$(dirname "$0")/../verdicts.sh"
program=${1:?usage: service_notify.sh glowtessera}
work=$(mktemp -d)
listener_pid=""
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill -KILL "$demo_pid" 2>/dev/null
  [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=nosuchdriver
now() { python3 -c 'import time; print(f"{time.monotonic():.3f}")'; }
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# Records every notification with the monotonic time it came at.
listen() {
  rm -f "$work/notify" "$work/notify.log"
  python3 -u -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
while True:
    data = s.recv(4096).decode()
    print(f"{time.monotonic():.3f} {data}")
' "$work/notify" >"$work/notify.log" &
  listener_pid=$!
  for _ in $(seq 50); do [ -S "$work/notify" ] && break; sleep 0.1; done
}

printf '# as the service plays\nsilent = true\npanel = ddp://127.0.0.1:%s\n' "$port" >"$work/glowtessera.conf"

# play WATCHDOG_PID: the silent player under a 2 s watchdog, WATCHDOG_PID
# "self" or another process's; waits for READY=1.
play() {
  local watchdog_pid=$1
  NOTIFY_SOCKET="$work/notify" WATCHDOG_USEC=2000000 sh -c \
    'if [ "$0" = self ]; then WATCHDOG_PID=$$; else WATCHDOG_PID=$0; fi; export WATCHDOG_PID; exec "$@"' \
    "$watchdog_pid" "$program" --no-window --config "$work/glowtessera.conf" >"$work/out" 2>"$work/err" &
  demo_pid=$!
  for _ in $(seq 100); do grep -q "READY=1" "$work/notify.log" && return 0; sleep 0.1; done
  return 1
}

end_with_sigterm() {
  kill -TERM "$demo_pid"
  await_end "$demo_pid" 5
  local status=$end_status
  demo_pid=""
  [ "$status" = 0 ] && [ "$(tail -n1 "$work/out")" = "Exiting.." ] && pass "$1: SIGTERM ends it with Exiting.. and status 0" ||
    { fail "$1: SIGTERM gave status $status"; cat "$work/out" "$work/err"; }
}

listen
if play self; then
  grep -q "Playing demo" "$work/err" && pass "READY=1 once the demo plays" || fail "READY=1 before the demo plays"
  sleep 4
  threads=$(ls "/proc/$demo_pid/task" | wc -l)
  [ "$threads" = 1 ] && pass "one thread: the frame loop's own feeds the watchdog" || fail "$threads threads"
  stopped=$(now)
  kill -STOP "$demo_pid"
  sleep 3
  resumed=$(now)
  kill -CONT "$demo_pid"
  sleep 2
  end_with_sigterm "watchdog"
  # Verdicts on the times the notifications came at.
  python3 - "$work/notify.log" "$stopped" "$resumed" >"$work/verdicts" <<'PY'
import sys
lines = [line.split(" ", 1) for line in open(sys.argv[1]).read().splitlines()]
stopped, resumed = float(sys.argv[2]), float(sys.argv[3])
ready = [float(t) for t, what in lines if what == "READY=1"]
pings = [float(t) for t, what in lines if what == "WATCHDOG=1"]
others = [what for t, what in lines if what not in ("READY=1", "WATCHDOG=1")]
def verdict(ok, text):
    print(("ok: " if ok else "FAIL: ") + text)
verdict(len(ready) == 1 and not others, f"one READY=1 and nothing else but pings ({len(ready)} READY=1, others {others})")
playing = [t for t in pings if t < stopped]
gaps = [b - a for a, b in zip(ready[:1] + playing, playing)]
verdict(len(playing) >= 6 and max(gaps, default=9) <= 1.0,
        f"{len(playing)} pings in the 4 s of play, at most {max(gaps, default=0):.2f} s apart (half the period: 1 s)")
verdict(len(playing) <= 20, f"{len(playing)} pings in 4 s: about one per quarter period, not one per frame")
hung = [t for t in pings if stopped + 0.05 < t < resumed]
verdict(not hung, f"no ping while the process is stopped ({len(hung)})")
after = [t for t in pings if t >= resumed]
verdict(bool(after) and after[0] - resumed <= 1.0, "pings again within 1 s once it goes on")
PY
  cat "$work/verdicts"
  failures=$((failures + $(grep -c "^FAIL" "$work/verdicts")))
else
  fail "no READY=1"; cat "$work/out" "$work/err" "$work/notify.log"
fi

# A watchdog meant for another process (here PID 1) is not this one's to feed.
kill "$listener_pid"
listen
if play 1; then
  sleep 2
  end_with_sigterm "another process's watchdog"
  grep -q "WATCHDOG=1" "$work/notify.log" && fail "pings for another process's watchdog" ||
    pass "no pings for another process's watchdog"
else
  fail "no READY=1 with another process's watchdog"; cat "$work/out" "$work/err"
fi

# A bad line: one message with the file and line, status 2, nothing opened
# (no display here, no socket notified).
printf 'silent = true\nspeakers = none\n' >"$work/bad.conf"
NOTIFY_SOCKET="$work/notify" env -u DISPLAY "$program" --no-window --config "$work/bad.conf" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 2 ] && [ ! -s "$work/out" ] &&
  [ "$(cat "$work/err")" = "glowtessera: $work/bad.conf:2: unknown setting \"speakers\"" ] &&
  [ "$(grep -c . "$work/notify.log")" = 1 ] && pass "a bad settings line: one message, status 2" ||
  { fail "a bad settings line: status $status"; cat "$work/out" "$work/err"; }

verdict
