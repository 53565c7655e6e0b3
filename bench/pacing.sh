#!/usr/bin/env bash
# What the demo costs with and without vsync: CPU time of the program over
# SECONDS of play on a virtual display, with SDL_RENDER_VSYNC=0 against the
# same with vsync, taken in turn RUNS times each; prints the medians and their
# ratio. Where present does not wait for vsync the loop sleeps to each
# frame's deadline, so the two should cost about the same.
#   bash bench/pacing.sh [path/to/glowtessera]    (RUNS=5 SECONDS_PER_RUN=10 by default)
set -u
program=${1:-build/glowtessera}
runs=${RUNS:-5}
seconds=${SECONDS_PER_RUN:-10}
source "$(dirname "$0")/../tests/e2e/lib.sh"  # the virtual display
start_display 800x600

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# cores VSYNC: the program's CPU time over the measured span, in cores (start-up left out).
cores() {
  SDL_RENDER_VSYNC=$1 launch || { echo "the demo did not start" >&2; exit 1; }
  local pid=$demo_pid before after
  sleep 1  # past the first frames
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  kill -TERM "$pid"
  wait "$pid"
  awk -v t="$((after - before))" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN {printf "%.3f\n", t / hz / s}'
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: >"$work/off"
: >"$work/on"
for run in $(seq "$runs"); do
  off=$(cores 0)
  on=$(cores 1)
  echo "run $run: vsync off $off cores, vsync on $on cores"
  echo "$off" >>"$work/off"
  echo "$on" >>"$work/on"
done
off=$(median <"$work/off")
on=$(median <"$work/on")
echo "median over $runs runs of ${seconds} s: vsync off $off cores, vsync on $on cores, ratio $(awk -v a="$off" -v b="$on" 'BEGIN {printf "%.2f", a / b}') (goal: at most 2)"
