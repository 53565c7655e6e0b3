#!/usr/bin/env bash
# Full screen on a 1280 x 720 virtual display, with a window manager, or with
# "bare" none at all (a kiosk started from xinit): -fullscreen shows a centred 720 x 720 grid of 45-pixel cells between black
# bars; F11 and Alt+Enter switch to the 512 x 512 window with 32-pixel cells
# and back; the console lines and the exit stay those of the window.
set -u
program=${1:?usage: fullscreen.sh path/to/glowtessera [bare]}
source "$(dirname "$0")/lib.sh"

start_display 1280x720
[ "${2:-}" = bare ] || start_window_manager

# check_fullscreen WHAT: a root-window shot of the grid filling the screen's height.
check_fullscreen() {
  local shot="$work/$1.png" side cell spread bars colours
  import -window root "$shot" 2>/dev/null
  read -r side cell spread bars colours < <(screen_grid "$shot" "$work/grid.png")
  if [ "$side/$cell" = 720/45 ] && [ "$spread" = 0 ] && [ "$bars" = 0 ] && [ "$colours" -gt 1 ]; then
    pass "$1: 720 x 720 grid of 45-pixel cells between black bars"
  else
    fail "$1: grid $side with $cell-pixel cells, cell spread '$spread', bars '$bars', $colours colours"
  fi
  [ -n "${GLOWTESSERA_SHOT_DIR:-}" ] && cp "$shot" "$GLOWTESSERA_SHOT_DIR/"
}

# check_window WHAT: the 512 x 512 window with 32-pixel cells.
check_window() {
  local shot="$work/$1.png" size spread
  import -window "$(demo_window)" "$shot" 2>/dev/null
  size=$(identify -format "%wx%h" "$shot" 2>/dev/null)
  spread=$(cell_spread "$shot" 32)
  [ "$size" = 512x512 ] && [ "$spread" = 0 ] && pass "$1: 512 x 512 window of 32-pixel cells" ||
    fail "$1: window '$size', cell spread '$spread'"
  [ -n "${GLOWTESSERA_SHOT_DIR:-}" ] && cp "$shot" "$GLOWTESSERA_SHOT_DIR/"
}

# press KEY: sends it to the demo and lets the window settle.
press() {
  xdotool key --window "$(demo_window)" "$1"
  sleep 1
}

if launch -fullscreen; then
  sleep 2
  check_fullscreen "started full screen"
  press F11
  check_window "F11"
  press F11
  check_fullscreen "F11 again"
  press alt+Return
  check_window "Alt+Enter"
  press Escape
  finish
  check_console "-fullscreen" "$demo_status"
else
  fail "the demo did not start"; cat "$work/out" "$work/err"
fi

verdict
