#!/usr/bin/env bash
# The real program, debug build, under ThreadSanitizer on a virtual display
# with SDL's dummy audio driver: for half a minute Right, Left and Home seek,
# resynchronise and jump while the audio thread plays and publishes the
# clock. Any report fails.
source "$(dirname "$0")/lib.sh"
ensure_display "$@"

tree="$prefix-tsan"
build_tree "$tree" glowtessera -DGLOWTESSERA_TSAN=ON -DGLOWTESSERA_DEBUG=ON -DGLOWTESSERA_TESTS=OFF || exit 1
sanitizer_env
seconds=${TSAN_SECONDS:-30}

SDL_AUDIODRIVER=dummy "$tree/glowtessera" >"$work/out" 2>"$work/err" &
demo=$!
for _ in $(seq 300); do
  grep -q "Playing demo" "$work/err" 2>/dev/null && break
  sleep 0.1
done
window=$(xdotool search --name '^glowtessera \(debug\)$' | head -n1)
if [ -z "$window" ]; then
  fail "no debug window"
  kill -KILL "$demo"
  cat "$work/out" "$work/err"
  exit 1
fi
pass "debug window is up"

# Bursts of bar seeks forward (past the end too, which restarts), single seeks
# back (from the first bar too, which wraps), and jumps to the start.
SECONDS=0
round=0
while [ "$SECONDS" -lt "$seconds" ] && kill -0 "$demo" 2>/dev/null; do
  round=$((round + 1))
  for _ in $(seq $((round % 7 + 1))); do xdotool key --window "$window" Right; done
  sleep 0.4
  xdotool key --window "$window" Left
  sleep 0.4
  [ $((round % 5)) = 0 ] && xdotool key --window "$window" Home && sleep 0.2
done
pass "$round rounds of keys over ${SECONDS}s"

xdotool key --window "$window" Escape
for _ in $(seq 100); do
  kill -0 "$demo" 2>/dev/null || break
  sleep 0.1
done
kill -KILL "$demo" 2>/dev/null && fail "the demo did not end on Escape"
wait "$demo"
status=$?
[ "$status" = 0 ] && [ "$(tail -n1 "$work/out")" = "Exiting.." ] && pass "Escape: Exiting.. and status 0" ||
  { fail "status $status"; cat "$work/out" "$work/err"; }
no_reports "ThreadSanitizer"

verdict
