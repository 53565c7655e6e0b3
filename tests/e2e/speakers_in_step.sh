#!/usr/bin/env bash
# speakers_in_step.sh GLOWTESSERA SOUNDTRACK.mp3 pulseaudio|pipewire: two
# together players with sound (--start-at the same moment, no window), each on
# a null sink of its own, started 3.7 s apart: their sinks' monitors hold the
# same music within 1 ms (median) and 2 ms (95th percentile) over the last
# 20 s of 30 s together, measured from outside as heard_sync.sh measures
# (heard_sync.py offsets). Each one's offset from the wall-clock position is
# reported too. About a minute.
set -u
usage="usage: speakers_in_step.sh path/to/glowtessera path/to/soundtrack.mp3 pulseaudio|pipewire"
program=${1:?$usage}
soundtrack=${2:?$usage}
server=${3:?$usage}
here=$(dirname "$0")
source "$here/pulse.sh"

decode_soundtrack "$soundtrack"
start_sound_server "$server"
for sink in first second; do load_sink "$sink" >/dev/null || { echo "FAIL: no null sink"; exit 1; }; done

# Both shows started 20 s before, on the wall clock; the same moment on the
# monotonic clock, on which the recordings are placed, is the epoch.
read -r monotonic wall < <(python3 "$here/heard_sync.py" clocks)
epoch=$(awk -v t="$monotonic" 'BEGIN { printf "%.6f", t - 20 }')
start=$(awk -v t="$wall" 'BEGIN { printf "%.6f", t - 20 }')
writers=""
for sink in first second; do
  mkfifo "$work/$sink.fifo"
  python3 "$here/heard_sync.py" record "$work/$sink" <"$work/$sink.fifo" &
  writers="$writers $!"
  parec -d "$sink.monitor" --latency-msec=10 --raw --format=s16le --rate=44100 --channels=2 >"$work/$sink.fifo" 2>/dev/null &
  recorder="$recorder $!"
done
sleep 1
together_player first "$start"
sleep 3.7
together_player second "$start"
from=$(python3 "$here/heard_sync.py" now | awk '{ printf "%.6f", $1 + 16 }')
sleep 36.3
stop_players
to=$(awk -v f="$from" 'BEGIN { printf "%.6f", f + 20 }')
for pid in $recorder; do kill "$pid" 2>/dev/null; done
recorder=""
for pid in $writers; do wait "$pid"; done
for sink in first second; do
  python3 "$here/heard_sync.py" offsets "$work/$sink" "$work/soundtrack.raw" "$epoch" "$from" "$to" >"$work/$sink.offsets"
  echo "$sink on $server: $(awk '{ print $2 }' "$work/$sink.offsets" | sort -n |
    awk '{ v[NR] = $1 } END { printf "%d readings, ahead of the wall clock by %.1f ms (median), %.1f to %.1f ms", NR, v[int((NR + 1) / 2)], v[1], v[NR] }')"
done
# The two at the same moments: how far apart what they play is.
join "$work/first.offsets" "$work/second.offsets" | awk '{ d = $2 - $3; print d < 0 ? -d : d }' | sort -n >"$work/apart"
read -r count median p95 < <(awk '{ v[NR] = $1 } END { print NR, v[int((NR + 1) / 2)], v[int(NR * 0.95 + 0.5)] }' "$work/apart")
if [ "${count:-0}" -ge 150 ] && between "$median" -1 1 && between "$p95" -1 2; then
  pass "the two sinks play the same music on $server: ${median} ms apart (median), ${p95} ms (95th percentile), $count moments"
else
  fail "the two sinks on $server are ${median:-?} ms apart (median), ${p95:-?} ms (95th percentile), $count moments"
fi
verdict
