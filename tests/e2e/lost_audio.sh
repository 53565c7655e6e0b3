#!/usr/bin/env bash
# The real program playing into a PulseAudio daemon of its own with one null
# sink, as a together show that started 200 s ago, so that it joins 40 s
# before the script's end. The sink is unloaded 5 s in, which kills the
# demo's stream: the demo says so on standard error, with where the music
# stood, and goes on without sound. A sink loaded 20 s later brings the music
# back (its monitor records it). The silent stretch keeps the true pace, the
# music keeps within half a second of the wall clock, and the demo ends with
# "Exiting.." within a second of the script's end on the wall clock.
# A null sink just loaded, or just given a recorder, keeps a new stream's
# sound waiting for up to two seconds, the block it had rendered ahead: the
# demo starts on a sink past that. Takes about 45 seconds.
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

joined=200
show_start=$(awk -v t="$(now)" -v j="$joined" 'BEGIN { printf "%.3f", t - j }')
launch_demo --start-at "$show_start"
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
stop_recording
rms=$(rms_of second)
audible "$rms" && pass "the new sink plays the music (RMS $rms)" || fail "the new sink is silent (RMS '$rms')"

await_exiting
[ "$(tail -n1 "$work/out")" = "Exiting.." ] && pass "ends with Exiting.." || fail "last line: $(tail -n1 "$work/out")"
# Each stretch's seconds on the show's clock and of music: until the loss, the silence, after it.
read -r silent_wall silent_music before_off after_off < <(awk -v t0="$show_start" -v t1="$lost" -v t2="$back" \
  -v t3="$ended" -v p1="$(music_at lost)" -v p2="$(music_at back)" -v end="$lastKey" \
  'BEGIN { printf "%.2f %.2f %.2f %.2f\n", t2 - t1, p2 - p1, (t1 - t0) - p1, (t3 - t2) - (end - p2) }')
if between "$(awk -v w="$silent_wall" -v m="$silent_music" 'BEGIN { print m - w }')" -0.5 0.5; then
  pass "the silent stretch keeps the true pace: ${silent_music} s of music in ${silent_wall} s"
else
  fail "the silent stretch moved the music ${silent_music} s in ${silent_wall} s"
fi
if between "$before_off" -0.5 0.5 && between "$after_off" -0.5 0.5; then
  pass "the music kept to the wall clock (${before_off} s behind it at the loss, ${after_off} s at the end)"
else
  fail "the music left the wall clock: ${before_off} s behind it at the loss, ${after_off} s at the end"
fi
started=$show_start  # the end is due on the show's own clock
check_end_time "the show's start"
[ "$(head -n1 "$work/err")" = "Playing demo..." ] && grep -q "^Joined the show at 3:2" "$work/err" &&
  [ "$(wc -l <"$work/err")" = 5 ] &&
  pass "five lines on standard error, the join among them" || { fail "standard error was:"; cat "$work/err"; }

verdict
