#!/usr/bin/env bash
# Start-up and memory of the demo against a bare SDL program (bench/bare_sdl.cpp)
# that opens the same window, renderer and audio device: on a virtual display
# with SDL's dummy audio driver, the two run in turn (demo, bare, demo, bare …),
# RUNS times each. Start-up is the time from starting the process to its
# "Playing demo..." line; memory is its peak resident size (VmHWM) after
# PLAY_SECONDS of playing, by which time the soundtrack is all decoded.
# Prints medians, spreads and the ratios; ends with status 1 if a goal is missed.
# DEMO=path measures another build of the demo against the same bare program.
source "$(dirname "$0")/../tests/hardening/lib.sh"
ensure_display "$@"

runs=${RUNS:-7}
play_seconds=${PLAY_SECONDS:-3}
tree="$prefix-bench"
demo=${DEMO:-$tree/glowtessera}
[ -n "${DEMO:-}" ] || build_tree "$tree" glowtessera -DGLOWTESSERA_TESTS=OFF >/dev/null || exit 1
# shellcheck disable=SC2046
c++ -O2 -std=c++17 -o "$tree/bare-sdl" "$root/bench/bare_sdl.cpp" $(pkg-config --cflags --libs sdl2) || exit 1

# run PROGRAM: prints "milliseconds-to-Playing-demo peak-KiB".
run() {
  local fifo="$work/fifo" start end line pid peak
  rm -f "$fifo"
  mkfifo "$fifo"
  start=$(date +%s%N)
  SDL_AUDIODRIVER=dummy "$1" >/dev/null 2>"$fifo" &
  pid=$!
  exec 3<"$fifo"
  while read -r line <&3; do [ "$line" = "Playing demo..." ] && break; done
  end=$(date +%s%N)
  sleep "$play_seconds"
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null
  exec 3<&-
  echo "$(((end - start) / 1000000)) $peak"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() { sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "–" hi }'; }

: >"$work/demo"
: >"$work/bare"
for i in $(seq "$runs"); do
  run "$demo" >>"$work/demo"
  run "$tree/bare-sdl" >>"$work/bare"
  echo "run $i/$runs: demo $(tail -n1 "$work/demo"), bare $(tail -n1 "$work/bare") (ms KiB)" >&2
done

demo_ms=$(cut -d' ' -f1 "$work/demo" | median)
bare_ms=$(cut -d' ' -f1 "$work/bare" | median)
demo_kib=$(cut -d' ' -f2 "$work/demo" | median)
bare_kib=$(cut -d' ' -f2 "$work/bare" | median)
echo "start-up to \"Playing demo...\", median of $runs: demo $demo_ms ms ($(cut -d' ' -f1 "$work/demo" | spread)), bare $bare_ms ms ($(cut -d' ' -f1 "$work/bare" | spread))"
echo "peak resident size after ${play_seconds} s, median of $runs: demo $((demo_kib / 1024)) MiB ($(cut -d' ' -f2 "$work/demo" | spread) KiB), bare $((bare_kib / 1024)) MiB ($(cut -d' ' -f2 "$work/bare" | spread) KiB)"
ratio=$(awk -v d="$demo_ms" -v b="$bare_ms" 'BEGIN { printf "%.2f", d / b }')
extra=$(awk -v d="$demo_kib" -v b="$bare_kib" 'BEGIN { printf "%.1f", (d - b) / 1024 }')
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.15) }' && pass "start-up ratio $ratio (at most 1.15)" || fail "start-up ratio $ratio (at most 1.15)"
awk -v e="$extra" 'BEGIN { exit !(e <= 48) }' && pass "memory $extra MiB above the bare program (at most 48)" ||
  fail "memory $extra MiB above the bare program (at most 48)"
verdict
