#!/usr/bin/env bash
# The real program playing into a PulseAudio daemon of its own with one null
# sink. The sink is unloaded 5 s in, which kills the demo's stream: the demo
# says so on standard error, with where the music stood, and goes on without
# sound. A sink loaded 20 s later brings the music back (its monitor records
# it). The silent stretch keeps the true pace, the clock never runs ahead of
# real time, and the demo ends with "Exiting.." within a second of the
# script's end after "Playing demo...", measured on the wall clock.
# A null sink just loaded, or just given a recorder, keeps a new stream's
# sound waiting for up to two seconds, the block it had rendered ahead: the
# demo starts on a sink past that, and the time the new sink still kept the
# returning music waiting (read from its monitor, which records nothing
# meanwhile) is the one allowance at the end.
# Takes about four minutes.
set -u
program=${1:?usage: lost_audio.sh path/to/glowtessera}
source "$(dirname "$0")/pulse.sh"
lost=""
back=""

# RMS amplitude (0 to 1) of a recording.
rms_of() {
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/$1.raw" -n stat 2>&1 | awk '/^RMS +amplitude/ {print $3}'
}

# Where the music stood in a line of standard error ("... at m:ss.hh: ..."), in seconds.
music_at() { grep "$1 at" "$work/err" | sed -n 's/.* at \([0-9]*\):\([0-9.]*\):.*/\1 \2/p' | awk '{ print $1 * 60 + $2 }'; }

audible() { [ -n "$1" ] && between "$1" 0.01 2; }

start_pulse || { echo "FAIL: the PulseAudio daemon did not start"; cat "$work/pulse.log"; exit 1; }
first=$(load_sink first) || { echo "FAIL: no null sink"; exit 1; }
record first
sleep 2.5

launch_demo
wait_for_err "Playing demo" 30 || { echo "FAIL: the demo did not start"; cat "$work/out" "$work/err"; exit 1; }
started=$(now)

sleep 5
pactl unload-module "$first"
if wait_for_err "lost" 3; then
  lost=$(now)
  pass "the loss is reported: $(grep lost "$work/err")"
else
  fail "no line on the loss"
fi
stop_recording
rms=$(rms_of first)
audible "$rms" && pass "the first sink played the music (RMS $rms)" || fail "the first sink was silent (RMS '$rms')"

sleep 20
kill -0 "$demo_pid" 2>/dev/null && pass "the demo goes on without a sink" || fail "the demo ended without a sink"

load_sink second >/dev/null
record second
if wait_for_err "back" 3; then
  back=$(now)
  pass "the music is back: $(grep back "$work/err")"
else
  fail "the device was not opened again"
fi
sleep 4
recording_to=$(now)
stop_recording
# The sink woke as long before the recording's end as the sound in it lasts.
sink_woke=$(awk -v to="$recording_to" -v bytes="$(stat -c %s "$work/second.raw")" \
  'BEGIN { printf "%.2f", to - bytes / 4 / 44100 }')
rms=$(rms_of second)
audible "$rms" && pass "the new sink plays the music (RMS $rms)" || fail "the new sink is silent (RMS '$rms')"

await_exiting
[ "$(tail -n1 "$work/out")" = "Exiting.." ] && pass "ends with Exiting.." || fail "last line: $(tail -n1 "$work/out")"
# Wall-clock and music seconds of each stretch: until the loss, the silence, after it.
read -r silent_wall silent_music before_still after_still < <(awk -v t0="$started" -v t1="$lost" -v t2="$back" \
  -v t3="$ended" -v p1="$(music_at lost)" -v p2="$(music_at back)" -v end="$lastKey" \
  'BEGIN { printf "%.2f %.2f %.2f %.2f\n", t2 - t1, p2 - p1, (t1 - t0) - p1, (t3 - t2) - (end - p2) }')
if between "$(awk -v w="$silent_wall" -v m="$silent_music" 'BEGIN { print m - w }')" -0.5 0.5; then
  pass "the silent stretch keeps the true pace: ${silent_music} s of music in ${silent_wall} s"
else
  fail "the silent stretch moved the music ${silent_music} s in ${silent_wall} s"
fi
if between "$before_still" -0.5 1000 && between "$after_still" -0.5 1000; then
  pass "the music never ran ahead of real time (it stood still ${before_still} s before the loss, ${after_still} s after)"
else
  fail "the music ran ahead of real time: ${before_still} s before the loss, ${after_still} s after"
fi
kept=$(awk -v woke="$sink_woke" -v back="$back" 'BEGIN { printf "%.2f", (woke > back ? woke - back : 0) }')
echo "the new sink kept the music waiting ${kept} s after it was back"
check_end_time "$kept"
[ "$(head -n1 "$work/err")" = "Playing demo..." ] && [ "$(wc -l <"$work/err")" = 3 ] &&
  pass "three lines on standard error" || { fail "standard error was:"; cat "$work/err"; }

verdict
