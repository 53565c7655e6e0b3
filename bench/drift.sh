#!/usr/bin/env bash
# drift.sh GLOWTESSERA SOUNDTRACK.mp3 RATE: a PulseAudio daemon whose clock
# runs at RATE times the wall clock's (libfaketime: 1.0005 is 500 ppm fast),
# so that its null sink takes the music that much faster or slower, and a
# together player with sound (-loop, no window) on it for a whole loop and a
# little more. From outside (heard_sync.py offsets on the sink's monitor): how
# far what is heard is ahead of the wall-clock position once settled (30 to
# 40 s in), how far it moves from there over the rest of the loop (at most
# 2 ms), gaps of 2 ms or more that are not the soundtrack's own (none), and
# the largest step between two samples against the soundtrack's own. About
# five minutes.
set -u
usage="usage: drift.sh path/to/glowtessera path/to/soundtrack.mp3 RATE"
program=${1:?$usage}
soundtrack=${2:?$usage}
rate=${3:?$usage}
seconds=${DRIFT_SECONDS:-250}
here=$(dirname "$0")
source "$here/../tests/e2e/pulse.sh"
faketime_library=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1)
[ -n "$faketime_library" ] || { echo "SKIP: libfaketime is not installed (Debian package faketime)"; exit 77; }

ffmpeg -v error -i "$soundtrack" -f s16le -ac 2 -ar 44100 "$work/soundtrack.raw" ||
  { echo "FAIL: the soundtrack did not decode"; exit 1; }
silent_runs "$work/soundtrack.raw" >"$work/own_silences"
export FAKETIME="+0 x$rate"
PULSE_PRELOAD=$faketime_library start_pulse || { echo "FAIL: the PulseAudio daemon did not start"; cat "$work/pulse.log"; exit 1; }
unset FAKETIME
load_sink only >/dev/null || { echo "FAIL: no null sink"; exit 1; }

mkfifo "$work/only.fifo"
python3 "$here/../tests/e2e/heard_sync.py" record "$work/only" <"$work/only.fifo" &
writer=$!
parec -d only.monitor --latency-msec=10 --raw --format=s16le --rate=44100 --channels=2 >"$work/only.fifo" 2>/dev/null &
recorder=$!
sleep 1
read -r started wall < <(python3 "$here/../tests/e2e/heard_sync.py" clocks)
epoch=$(awk -v s="$started" 'BEGIN { printf "%.6f", s - 20 }')
together_player only "$(awk -v t="$wall" 'BEGIN { printf "%.6f", t - 20 }')" -loop
sleep "$seconds"
# The recording ends while the player still plays: the silence after it
# stops is no gap in the music.
stop_recording
stop_players
wait "$writer"

# The sink's own rate, from what its monitor gave over the run.
awk -v r="$rate" 'NR == 1 { t0 = $1; n0 = $2 } { t = $1; n = $2 }
  END { printf "the sink took %.1f ppm more than the wall clock'"'"'s rate (asked: %+.0f ppm)\n", ((n - n0) / (t - t0) / 44100 - 1) * 1e6, (r - 1) * 1e6 }' \
  "$work/only.times"
python3 "$here/../tests/e2e/heard_sync.py" offsets "$work/only" "$work/soundtrack.raw" "$epoch" \
  "$(awk -v s="$started" 'BEGIN { printf "%.6f", s + 30 }')" "$(awk -v s="$started" -v n="$seconds" 'BEGIN { printf "%.6f", s + n - 1 }')" \
  >"$work/offsets"
read -r settled count low high < <(python3 -c '
import statistics, sys
offsets = [float(line.split()[1]) for line in open(sys.argv[1])]
settled = statistics.median(offsets[:100]) if offsets else 0
moved = [o - settled for o in offsets] or [0]
print("%.2f %d %.2f %.2f" % (settled, len(offsets), min(moved), max(moved)))' "$work/offsets")
echo "heard ahead of the wall clock by ${settled} ms once settled; from there ${low} to +${high} ms over $count readings"
if [ "${count:-0}" -ge 1000 ] && between "$low" -2 0.01 && between "$high" -0.01 2; then
  pass "at x$rate what is heard stays within 2 ms of where it settled"
else
  fail "at x$rate what is heard moved ${low} to +${high} ms from where it settled (${count:-0} readings)"
fi

# Gaps after the start's seek (10 s in on), but the soundtrack's own.
silent_runs "$work/only.raw" | awk '$1 > 10' >"$work/gaps"
awk -v e="$epoch" -v len="$(stat -c %s "$work/soundtrack.raw" | awk '{ print $1 / 4 / 44100 }')" -v o="$(head -n1 "$work/only.times" | awk '{ printf "%.6f", $1 - $2 / 44100 }')" 'NR == FNR { own[NR] = $1; n = NR; next }
  { at = ($1 + o - e) % len; for (i = 1; i <= n; i++) if (own[i] > at - 1 && own[i] < at + 1) next; print }' \
  "$work/own_silences" "$work/gaps" >"$work/dropouts"
if [ -s "$work/dropouts" ]; then fail "gaps in the music: $(head -n5 "$work/dropouts" | tr '\n' ';')"; else pass "no gap of 2 ms or more but the soundtrack's own"; fi

# The largest step between two samples of a channel, after the start's seek.
python3 - "$work/only.raw" "$work/soundtrack.raw" <<'PY'
import array, sys
def largest(path, skip):
    a = array.array("h", open(path, "rb").read()[skip:])
    return max(max(abs(a[i + 2] - a[i]) for i in range(c, len(a) - 2, 2)) for c in (0, 1))
heard, own = largest(sys.argv[1], 10 * 44100 * 4), largest(sys.argv[2], 0)
print("largest step between samples: %d heard, %d in the soundtrack" % (heard, own))
sys.exit(0 if heard <= own else 1)
PY
[ $? = 0 ] && pass "no step between samples beyond the soundtrack's own" || fail "a step between samples beyond the soundtrack's own"
verdict
