#!/usr/bin/env bash
# The unattended installation's player over a long run:
#   glowtessera --silent --loop --no-window
# sending to a panel viewer and to a port where nobody listens (so it keeps
# reopening that panel's socket once a second), with its resident memory, open
# descriptors and threads read every SAMPLE seconds for MINUTES of play. It
# prints the readings at the end of the first pass and at the end, and fails
# when the descriptors or threads grew, or the memory by more than 1 MiB.
#   bash bench/unattended.sh [path/to/glowtessera]    (MINUTES=10 SAMPLE=10 by default)
set -u
program=${1:-build/glowtessera}
minutes=${MINUTES:-10}
sample=${SAMPLE:-10}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/verdicts.sh"
source "$here/../tests/e2e/frames.sh"
viewer="$(dirname "$program")/glowtessera-panel-view"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

port=$(free_port)
nobody=$(free_port)
"$viewer" --protocol ddp --port "$port" --raw /dev/null 2>"$work/viewer.err" &
"$program" --silent --loop --no-window --panel "ddp://127.0.0.1:$port" --panel "ddp://127.0.0.1:$nobody" \
  >"$work/out" 2>"$work/err" &
pid=$!

# reading: "seconds resident_kB descriptors threads"
reading() {
  echo "$SECONDS $(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status") $(ls "/proc/$pid/fd" | wc -l) $(ls "/proc/$pid/task" | wc -l)"
}
SECONDS=0
first_pass_end=240
while [ "$SECONDS" -lt $((minutes * 60)) ] && kill -0 "$pid" 2>/dev/null; do
  sleep "$sample"
  reading >>"$work/readings"
done
kill -0 "$pid" 2>/dev/null && pass "still playing after $minutes minutes" || fail "the player ended by itself"
kill -TERM "$pid"
wait "$pid"

after_first=$(awk -v t="$first_pass_end" '$1 >= t { print; exit }' "$work/readings")
[ -n "$after_first" ] || after_first=$(head -n1 "$work/readings")
last=$(tail -n1 "$work/readings")
echo "seconds, resident kB, descriptors, threads: after the first pass: $after_first; at the end: $last"
echo "resident kB over the run: $(awk '{ print $2 }' "$work/readings" | sort -n | sed -n '1p;$p' | paste -sd-)"
read -r _ rss0 fd0 th0 <<<"$after_first"
read -r _ rss1 fd1 th1 <<<"$last"
[ "$fd1" -le "$fd0" ] && [ "$th1" -le "$th0" ] && pass "descriptors $fd0 → $fd1, threads $th0 → $th1" ||
  fail "descriptors $fd0 → $fd1, threads $th0 → $th1"
[ "$rss1" -le $((rss0 + 1024)) ] && pass "resident $rss0 → $rss1 kB" || fail "resident $rss0 → $rss1 kB"
grep -c "" "$work/err" | xargs -I{} echo "{} lines on standard error"
verdict
