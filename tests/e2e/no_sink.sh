#!/usr/bin/env bash
# The real program against a PulseAudio daemon that has no sink at all: it
# ends at start-up with one clear line and status 1, as for any missing audio
# device, where SDL's own start-up would crash.
set -u
program=${1:?usage: no_sink.sh path/to/glowtessera}
source "$(dirname "$0")/pulse.sh"

start_pulse || { echo "FAIL: the PulseAudio daemon did not start"; cat "$work/pulse.log"; exit 1; }
for mode in "window" "-panel ddp://127.0.0.1:9 -no-window"; do
  args=()
  [ "$mode" = window ] || read -ra args <<<"$mode"
  SDL_AUDIODRIVER=pulseaudio xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" "$program" "${args[@]}" \
    >"$work/out" 2>"$work/err" &
  demo_pid=$!
  await_end "$demo_pid" 20
  demo_pid=""
  [ "$end_status" = 1 ] && pass "$mode: exit status 1" || fail "$mode: exit status $end_status"
  [ "$(cat "$work/err")" = "No audio output device: the sound server has no sink" ] &&
    pass "$mode: one line on standard error" || { fail "$mode: standard error was:"; cat "$work/err"; }
done

verdict
