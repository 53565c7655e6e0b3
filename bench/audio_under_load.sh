#!/usr/bin/env bash
# The real program playing into a PulseAudio daemon of its own with one null
# sink, with two busy loops beside it: 40 s of what the sink plays, recorded
# from 20 s in, has no gap of digital silence of 2 ms or more except where the
# soundtrack itself is silent; and the script ends on time, 239.9 s after
# "Playing demo...". It also reports how late what the demo hands over is
# heard, as the server measures it: the figure the demo itself reads from the
# server and draws the picture that far behind its hand-overs.
# A goal not yet met on a loaded 2-core machine, so a benchmark that says
# where the run stands rather than a test. Takes about four minutes.
# The third argument picks the server: pulseaudio (the default) or pipewire
# (PipeWire serving PulseAudio clients through pipewire-pulse, which reports
# no latency for a stream to `pactl`: only the gaps and the end are read).
# RECORD_LATENCY="" records at the server's default latency rather than 10 ms
# (on PipeWire a 10 ms recorder runs the whole graph in 5.8 ms cycles).
set -u
usage="usage: audio_under_load.sh path/to/glowtessera path/to/soundtrack.mp3 [pulseaudio|pipewire]"
program=${1:?$usage}
soundtrack=${2:?$usage}
server=${3:-pulseaudio}
source "$(dirname "$0")/../tests/e2e/pulse.sh"

# The soundtrack's own silences, decoded from the file the demo embeds.
ffmpeg -v error -i "$soundtrack" -f s16le -ac 2 -ar 44100 "$work/soundtrack.raw" ||
  { echo "FAIL: the soundtrack did not decode"; exit 1; }
silent_runs "$work/soundtrack.raw" >"$work/own_silences"

if [ "$server" = pipewire ]; then
  start_pipewire || { echo "FAIL: PipeWire did not start"; cat "$work/pipewire.log"; exit 1; }
else
  PULSE_FLAGS=--log-level=info start_pulse || { echo "FAIL: the PulseAudio daemon did not start"; cat "$work/pulse.log"; exit 1; }
fi
load_sink only >/dev/null || { echo "FAIL: no null sink"; exit 1; }
pactl set-default-sink only
busy_loops 2
launch_demo
wait_for_err "Playing demo" 30 || { echo "FAIL: the demo did not start"; cat "$work/out" "$work/err"; exit 1; }
started=$(now)

sleep 20
record only
recorded_from=$(awk -v t0="$started" -v t="$(now)" 'BEGIN { print t - t0 }')
# How far what is heard lags what the stream has been given, the sink's own
# latency included, against what the demo asked for (PULSE_LATENCY_MSEC, the
# user's or its own), which the server logs as the stream's requested tlength.
asked=$(sed -n 's/.*Requested tlength=\([0-9.]*\) ms.*/\1/p' "$work/pulse.log" 2>/dev/null | tail -n1)
[ -n "$asked" ] || [ "$server" = pipewire ] || fail "the server's log does not say what latency the demo asked for"
until between "$(awk -v t0="$started" -v t="$(now)" 'BEGIN { print t - t0 }')" "$(awk -v r="$recorded_from" 'BEGIN { print r + 40 }')" 1000; do
  pactl list sink-inputs | awk '/Buffer Latency:/ { b = $3 } /Sink Latency:/ { s = $3 } END { print (b + s) / 1000 }'
  sleep 1
done >"$work/leads"
stop_recording

# A gap is forgiven only where the soundtrack has a silence of its own within a
# second. Zeros from the recording's very first frame are the monitor's first
# cycle (on PipeWire one whole cycle, every run), a recorder starting up rather
# than the music: said, not counted.
silent_runs "$work/only.raw" >"$work/all_gaps"
awk '$1 == 0 { print "the recording starts with " $2 " ms of zeros, the monitor'"'"'s first cycle" }' "$work/all_gaps"
awk '$1 != 0' "$work/all_gaps" >"$work/gaps"
awk -v from="$recorded_from" 'NR == FNR { own[NR] = $1; n = NR; next }
  { at = $1 + from; for (i = 1; i <= n; i++) if (own[i] > at - 1 && own[i] < at + 1) next; print at, $2 }' \
  "$work/own_silences" "$work/gaps" >"$work/dropouts"
seconds=$(stat -c %s "$work/only.raw" | awk '{ printf "%.1f", $1 / 4 / 44100 }')
between "$seconds" 35 1000 || fail "only ${seconds} s were recorded"
if [ ! -s "$work/dropouts" ]; then
  pass "no gap in ${seconds} s of music under load ($(wc -l <"$work/gaps") silences of the soundtrack's own)"
else
  fail "$(awk '{ n++; sum += $2; if ($2 > top) top = $2 } END { printf "%d gaps, %.0f ms in all, the longest %.1f ms", n, sum, top }' \
    "$work/dropouts"); the first (music second, ms): $(head -n5 "$work/dropouts" | tr '\n' ';')"
fi

# The server takes a block of its sink's latency at a time and is refilled at
# once: the readings fall from their top by up to a block until the next
# hand-over. The top is the latency at a hand-over, which the demo takes off.
read -r top median < <(sort -n "$work/leads" | awk '{ v[NR] = $1 } END { print v[NR], v[int((NR + 1) / 2)] }')
[ "$server" = pipewire ] || echo "heard ${top} ms after the hand-over at the top of the server's bursts (${median} ms median); ${asked} ms asked for"

stop_busy_loops
await_exiting
check_end_time

verdict
