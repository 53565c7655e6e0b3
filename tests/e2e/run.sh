#!/usr/bin/env bash
# The real program in a real window on a virtual display: console lines in
# order, Escape and SIGTERM each end it with "Exiting.." and status 0, bad
# switches and a missing display fail as they should, a missing audio device
# is said once and the demo plays on, and the window shows 16 x 16 uniform
# squares.
set -u
program=${1:?usage: run.sh path/to/glowtessera}
source "$(dirname "$0")/lib.sh"

start_display 800x600

# Switches that end before any window opens.
"$program" -h >"$work/out" 2>"$work/err"
[ $? = 0 ] && grep -q "Run the demo in a loop" "$work/err" && [ ! -s "$work/out" ] && pass "-h" || fail "-h"
grep -q "PHOTOSENSITIVITY WARNING" "$work/err" && grep -q -- "-gentle" "$work/err" && pass "-h warns of flashing and offers -gentle" ||
  fail "-h without the flashing warning or -gentle"
"$program" -nonsense >"$work/out" 2>"$work/err"
[ $? = 2 ] && grep -q "Run the demo in a loop" "$work/err" && pass "unknown switch" || fail "unknown switch"

# Escape, after a look at the picture.
if launch; then
  sleep 3
  window=$(demo_window)
  import -window "$window" "$work/shot.png" 2>/dev/null
  size=$(identify -format "%wx%h" "$work/shot.png" 2>/dev/null)
  [ "$size" = "512x512" ] && pass "window is 512x512" || fail "window size '$size'"
  spread=$(cell_spread "$work/shot.png" 32)
  [ "$spread" = "0" ] && pass "16 x 16 uniform squares" || fail "squares are not uniform: $spread"
  [ -n "${GLOWTESSERA_SHOT:-}" ] && cp "$work/shot.png" "$GLOWTESSERA_SHOT"
  xdotool key --window "$window" Escape
  finish
  check_console "Escape" "$demo_status"
else
  fail "the demo did not start"; cat "$work/out" "$work/err"
fi

# SIGTERM arrives as a quit event (here with the gentle limiter on, too).
if launch -loop -gentle; then
  sleep 1
  kill -TERM "$demo_pid"
  finish
  check_console "SIGTERM" "$demo_status"
else
  fail "the demo did not start with -loop -gentle"
fi

# No audio device: one line with SDL's reason, then the window plays on
# without sound until SIGTERM.
if launch_audio_driver=nosuchdriver launch; then
  sleep 1
  kill -TERM "$demo_pid"
  finish
  [ "$demo_status" = 0 ] && [ "$(tail -n1 "$work/out")" = "Exiting.." ] &&
    [ "$(grep -c '^No audio output device' "$work/err")" = 1 ] &&
    grep -qx "No audio output device (Audio target 'nosuchdriver' not available): playing without sound, trying again every second" "$work/err" &&
    grep -qx "Playing demo..." "$work/err" &&
    pass "no audio device: one line, plays on, SIGTERM ends it with status 0" ||
    { fail "no audio device: status $demo_status; console:"; cat "$work/out" "$work/err"; }
else
  fail "no audio device: the demo did not play"; cat "$work/out" "$work/err"
fi

# No display at all.
env -u DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$program" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 1 ] && [ -s "$work/err" ] && pass "no display" || fail "no display: status $status"

verdict
