#!/usr/bin/env bash
# The real program against a PulseAudio daemon that has no sink at all (where
# SDL's own audio start-up would crash), with a window and without: one line
# says so and it plays on without sound, trying every second; a sink loaded
# a while later is found within about a second and plays the music (its
# monitor records it); SIGTERM ends it with status 0.
set -u
program=${1:?usage: no_sink.sh path/to/glowtessera}
source "$(dirname "$0")/pulse.sh"

no_sink="No audio output device (the sound server has no sink): playing without sound, trying again every second"
# RMS amplitude (0 to 1) of a recording.
rms_of() {
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/$1.raw" -n stat 2>&1 | awk '/^RMS +amplitude/ {print $3}'
}

# The demo itself, not the display xvfb-run started beside it.
demo_itself() {
  local pid
  for pid in $(pgrep -P "$demo_pid"); do
    [ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$program")" ] && echo "$pid"
  done
}

start_pulse || { echo "FAIL: the PulseAudio daemon did not start"; cat "$work/pulse.log"; exit 1; }
for mode in "window" "-panel ddp://127.0.0.1:9 -no-window"; do
  args=()
  [ "$mode" = window ] || read -ra args <<<"$mode"
  SDL_AUDIODRIVER=pulseaudio xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" "$program" "${args[@]}" \
    >"$work/out" 2>"$work/err" &
  demo_pid=$!
  wait_for_err "Playing demo" 20 || { fail "$mode: the demo did not play"; cat "$work/out" "$work/err"; continue; }
  [ "$(head -n1 "$work/err")" = "$no_sink" ] && pass "$mode: one line says there is no sink" ||
    { fail "$mode: standard error was:"; cat "$work/err"; }
  sleep 2
  kill -0 "$demo_pid" 2>/dev/null && pass "$mode: plays on without a sink" || fail "$mode: ended without a sink"

  module=$(load_sink late)
  record late
  if wait_for_err "found" 3; then
    pass "$mode: the new sink is found: $(grep found "$work/err")"
  else
    fail "$mode: the new sink was not found"
  fi
  sleep 4  # a null sink just loaded keeps a new stream's sound waiting for up to two seconds
  stop_recording
  rms=$(rms_of late)
  [ -n "$rms" ] && between "$rms" 0.01 2 && pass "$mode: the new sink plays the music (RMS $rms)" ||
    fail "$mode: the new sink is silent (RMS '$rms')"

  kill -TERM "$(demo_itself)"
  await_end "$demo_pid" 10
  demo_pid=""
  [ "$end_status" = 0 ] && [ "$(tail -n1 "$work/out")" = "Exiting.." ] && pass "$mode: SIGTERM ends it with status 0" ||
    fail "$mode: exit status $end_status"
  [ "$(grep -vc "^glowtessera: panel" "$work/err")" = 3 ] && pass "$mode: three lines of its own on standard error" ||
    { fail "$mode: standard error was:"; cat "$work/err"; }
  pactl unload-module "$module"
done

verdict
