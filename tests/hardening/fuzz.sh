#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (seconds per target: the first argument, 60 by default) from the seed corpus
# in hardening/corpus. New inputs go to the build tree, never the repository;
# a crashing input is kept there and its path printed.
source "$(dirname "$0")/lib.sh"
seconds=${1:-60}

fuzz_build || exit 1

# fuzz TARGET: one target for $seconds, its log in $work/TARGET.log.
fuzz() {
  local corpus="$fuzz_tree/corpus/$1" artifacts="$fuzz_tree/artifacts/$1/"
  mkdir -p "$corpus" "$artifacts"
  # 128 MB per allocation is far beyond any picture or soundtrack piece the
  # demo decodes from a few kilobytes: more is a fault, not a big input.
  nice "$fuzz_tree/fuzz_$1" "$corpus" "$root/hardening/corpus/$1" \
    -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=128 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1 >"$work/$1.log" 2>&1
}

judge() {
  if [ "$2" = 0 ]; then
    pass "fuzz $1: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$1.log" | cut -d' ' -f2) runs in ${seconds}s"
  else
    fail "fuzz $1"
    grep -v '^#' "$work/$1.log" | tail -n 60
    ls "$fuzz_tree/artifacts/$1/"
  fi
}

# Each target is one process on one core: as many run at once as there are
# cores to give them (JOBS), each for the whole of its time.
targets=(cmdline png soundtrack panel)
at_once=${JOBS:-2}
for ((first = 0; first < ${#targets[@]}; first += at_once)); do
  batch=("${targets[@]:first:at_once}")
  pids=()
  for target in "${batch[@]}"; do
    fuzz "$target" &
    pids+=($!)
  done
  for i in "${!batch[@]}"; do
    status=0
    wait "${pids[i]}" || status=$?
    judge "${batch[i]}" "$status"
  done
done

verdict
