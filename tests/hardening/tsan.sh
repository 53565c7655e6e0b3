#!/usr/bin/env bash
# The real program, debug build, under ThreadSanitizer on a virtual display
# with SDL's dummy audio driver: for half a minute Right, Left and Home seek,
# resynchronise and jump while the audio thread plays and publishes the
# clock. It starts playing while the soundtrack's decoder thread is still
# filling the PCM (under ThreadSanitizer the decode lasts seconds), and a first
# burst of seeks lands in music not yet decoded, so that the callback, the
# decoder and seeks that wait for it all meet. Loop mode, so that passing the
# last key restarts instead of ending. Any report fails.
source "$(dirname "$0")/lib.sh"
ensure_display "$@"

tsan_build || exit 1
sanitizer_env
seconds=${TSAN_SECONDS:-30}

SDL_AUDIODRIVER=dummy "$tsan_tree/glowtessera" -loop >"$work/out" 2>"$work/err" &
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

# At once, while the decoder is still at work: about a minute of music ahead.
for _ in $(seq 30); do xdotool key --window "$window" Right; done
sleep 1
kill -0 "$demo" 2>/dev/null && pass "seeks ahead of the decoder" || fail "the demo ended on seeks ahead of the decoder"

# Bursts of bar seeks forward, about 7 bars a round, so that the script is
# crossed from end to end in 20 rounds and then past the end, which restarts
# it; a seek back each round (from the first bar too, which wraps); a jump to
# the start now and then.
SECONDS=0
round=0
while [ "$SECONDS" -lt "$seconds" ] && kill -0 "$demo" 2>/dev/null; do
  round=$((round + 1))
  for _ in $(seq $((2 * (round % 7) + 2))); do xdotool key --window "$window" Right; done
  sleep 0.3
  xdotool key --window "$window" Left
  sleep 0.3
  [ $((round % 25)) = 0 ] && xdotool key --window "$window" Home && sleep 0.2
done
kill -0 "$demo" 2>/dev/null && pass "$round rounds of keys over ${SECONDS}s" ||
  fail "the demo ended by itself after $round rounds of keys"

xdotool key --window "$window" Escape
await_end "$demo" 10 || fail "the demo did not end on Escape"
status=$end_status
[ "$status" = 0 ] && [ "$(tail -n1 "$work/out")" = "Exiting.." ] && pass "Escape: Exiting.. and status 0" ||
  { fail "status $status"; cat "$work/out" "$work/err"; }
no_reports "ThreadSanitizer"

verdict
