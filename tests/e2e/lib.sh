# Shared by the end-to-end scripts: a virtual display, the demo started and
# ended, its console lines; grid.sh judges the squares it shows. Source it
# after setting program (the demo to run).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../verdicts.sh"
source "$(dirname "${BASH_SOURCE[0]}")/grid.sh"
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""

cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# start_display WxH: an Xvfb screen of that size, and DISPLAY set to it.
start_display() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$work/display")"
}

# A window manager, as every desktop has: full screen is a request to it.
start_window_manager() {
  printf '<?xml version="1.0"?>\n<JWM></JWM>\n' >"$work/jwmrc"
  jwm -f "$work/jwmrc" >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do
    xdotool get_desktop >/dev/null 2>&1 && return 0  # answered by the window manager
    sleep 0.1
  done
}

# Starts the demo in the background and waits until it is playing, on SDL's
# dummy audio driver unless the script sets launch_audio_driver.
launch() {
  SDL_AUDIODRIVER=${launch_audio_driver:-dummy} "$program" "$@" >"$work/out" 2>"$work/err" &
  demo_pid=$!
  for _ in $(seq 100); do
    grep -q "Playing demo" "$work/err" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Waits for the demo to end and leaves its status in demo_status.
finish() {
  await_end "$demo_pid" 5 || echo "the demo did not end by itself"
  demo_status=$end_status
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
