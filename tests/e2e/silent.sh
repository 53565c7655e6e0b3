#!/usr/bin/env bash
# Where no audio device exists at all (SDL's audio driver is one that cannot
# open, no sound server answers): without a window the panel gets the
# capture's frames at the chosen rate, in step with a music clock nobody
# hears, and SIGTERM ends it cleanly, with --silent and without it (then one
# line says there is no device); in a window --silent plays, loops if asked
# and ends on Escape. Every packet goes to 127.0.0.1.
set -u
program=${1:?usage: silent.sh glowtessera glowtessera-capture glowtessera-panel-view}
capture=${2:?}
viewer=${3:?}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/frames.sh"
export XDG_CONFIG_HOME="$work/config"  # the E1.31 identity goes here, not into the user's folder
export SDL_AUDIODRIVER=nosuchdriver PULSE_SERVER="unix:$work/no-sound-server"
launch_audio_driver=$SDL_AUDIODRIVER

# Without a window: 30 frames a second for 3 s, following the music, with
# --silent and without it. Without it the player finds no device, says so in
# one line, plays on the same clock and tries again every second, silently:
# the sandboxed service's case, which must not end (systemd would restart it
# every 5 s for ever).
no_device="No audio output device (Audio target 'nosuchdriver' not available): playing without sound, trying again every second"
summary="glowtessera: panel ddp://127.0.0.1:[0-9]*: [0-9]* frames sent; the worst frame asked for [0-9]* mA"
while IFS='|' read -r label switch first_line <&3; do
  port=$(free_port)
  "$viewer" --protocol ddp --port "$port" --raw "$work/silent.raw" 2>"$work/viewer.log" &
  viewer_pid=$!
  sleep 0.3
  # shellcheck disable=SC2086
  "$program" $switch --no-window --fps 30 --panel "ddp://127.0.0.1:$port" >"$work/out" 2>"$work/err" &
  demo_pid=$!
  for _ in $(seq 100); do grep -q "Playing demo" "$work/err" && break; sleep 0.1; done
  sleep 3
  kill -TERM "$demo_pid"
  await_end "$demo_pid" 5
  status=$end_status
  sleep 0.3  # the last datagrams are on their way
  kill -TERM "$viewer_pid"
  wait "$viewer_pid"
  want_err=$(printf '%s\nPlaying demo...' "$first_line" | sed '/^$/d')
  [ "$status" = 0 ] && [ "$(cat "$work/out")" = "$(printf 'Decoder: bitrate 320, samplerate 44100\nExiting..')" ] &&
    [ "$(head -n -1 "$work/err")" = "$want_err" ] && tail -n1 "$work/err" | grep -qx "$summary" &&
    pass "$label: the usual console lines, SIGTERM ends it with status 0" ||
    { fail "$label: status $status; console:"; cat "$work/out" "$work/err"; }
  expect_three_seconds_at_30 "$label" "$work/silent.raw" "$capture" "$work"
done 3<<EOF_CASES
--silent --no-window|--silent|
no device, without --silent, --no-window||$no_device
EOF_CASES

# A muted window, looping: it shows the grid and ends on Escape.
start_display 800x600
if launch --silent --loop; then
  sleep 2
  window=$(demo_window)
  import -window "$window" "$work/shot.png" 2>/dev/null
  spread=$(cell_spread "$work/shot.png" 32)
  [ "$spread" = "0" ] && pass "--silent window: 16 x 16 uniform squares" || fail "--silent window: squares are not uniform: $spread"
  xdotool key --window "$window" Escape
  finish
  check_console "--silent window, Escape" "$demo_status"
else
  fail "--silent window: the demo did not start"; cat "$work/out" "$work/err"
fi

verdict
