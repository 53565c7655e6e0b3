#!/usr/bin/env bash
# The real program in a real window on a virtual display: console lines in
# order, Escape and SIGTERM each end it with "Exiting.." and status 0, bad
# switches and missing devices fail as they should, and the window shows
# 16 x 16 uniform squares.
set -u
program=${1:?usage: run.sh path/to/glowtessera}
work=$(mktemp -d)
failures=0
xvfb_pid=""

cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

start_display() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Starts the demo in the background and waits until it is playing.
launch() {
  SDL_AUDIODRIVER=dummy "$program" "$@" >"$work/out" 2>"$work/err" &
  demo_pid=$!
  for _ in $(seq 100); do
    grep -q "Playing demo" "$work/err" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Waits for the demo to end and leaves its status in demo_status.
finish() {
  for _ in $(seq 50); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$demo_pid" 2>/dev/null && echo "the demo did not end by itself"
  wait "$demo_pid"
  demo_status=$?
}

check_console() {
  local what=$1 status=$2
  [ "$status" = 0 ] && pass "$what: exit status 0" || fail "$what: exit status $status"
  if grep -qx "Refresh rate is [0-9]*Hz" "$work/out" && grep -qx "Decoder: bitrate [0-9]*, samplerate 44100" "$work/out" &&
    [ "$(sed -n 1p "$work/out" | cut -c1-13)" = "Refresh rate " ] &&
    [ "$(sed -n 2p "$work/out" | cut -c1-8)" = "Decoder:" ] && [ "$(sed -n 3p "$work/out")" = "Exiting.." ] &&
    [ "$(cat "$work/err")" = "Playing demo..." ]; then
    pass "$what: console lines"
  else
    fail "$what: console lines were:"; cat "$work/out" "$work/err"
  fi
}

start_display

# Switches that end before any window opens.
"$program" -h >"$work/out" 2>"$work/err"
[ $? = 0 ] && grep -q "Run the demo in a loop" "$work/err" && [ ! -s "$work/out" ] && pass "-h" || fail "-h"
"$program" -nonsense >"$work/out" 2>"$work/err"
[ $? = 2 ] && grep -q "Run the demo in a loop" "$work/err" && pass "unknown switch" || fail "unknown switch"

# Escape, after a look at the picture.
if launch; then
  sleep 3
  window=$(xdotool search --name '^glowtessera' | head -n1)
  import -window "$window" "$work/shot.png" 2>/dev/null
  size=$(identify -format "%wx%h" "$work/shot.png" 2>/dev/null)
  [ "$size" = "512x512" ] && pass "window is 512x512" || fail "window size '$size'"
  spread=$(convert "$work/shot.png" -crop 32x32 +repage \
    -format "%[fx:maxima.r-minima.r+maxima.g-minima.g+maxima.b-minima.b]\n" info: | sort -u)
  [ "$spread" = "0" ] && pass "16 x 16 uniform squares" || fail "squares are not uniform: $spread"
  [ -n "${GLOWTESSERA_SHOT:-}" ] && cp "$work/shot.png" "$GLOWTESSERA_SHOT"
  xdotool key --window "$window" Escape
  finish
  check_console "Escape" "$demo_status"
else
  fail "the demo did not start"; cat "$work/out" "$work/err"
fi

# SIGTERM arrives as a quit event.
if launch -loop; then
  sleep 1
  kill -TERM "$demo_pid"
  finish
  check_console "SIGTERM" "$demo_status"
else
  fail "the demo did not start with -loop"
fi

# No audio device: SDL's error and status 1.
SDL_AUDIODRIVER=nosuchdriver "$program" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 1 ] && [ -s "$work/err" ] && pass "no audio device" || fail "no audio device: status $status"

# No display at all.
env -u DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$program" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 1 ] && [ -s "$work/err" ] && pass "no display" || fail "no display: status $status"

echo "$failures failed"
[ "$failures" = 0 ]
