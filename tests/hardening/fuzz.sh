#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (seconds per target: the first argument, 60 by default) from the seed corpus
# in hardening/corpus. New inputs go to the build tree, never the repository;
# a crashing input is kept there and its path printed.
source "$(dirname "$0")/lib.sh"
seconds=${1:-60}

tree="$prefix-fuzz"
CC=clang CXX=clang++ build_tree "$tree" fuzz_targets -DGLOWTESSERA_FUZZ=ON -DGLOWTESSERA_TESTS=OFF || exit 1

for target in cmdline png soundtrack panel; do
  corpus="$tree/corpus/$target"
  artifacts="$tree/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  # 128 MB per allocation is far beyond any picture or soundtrack piece the
  # demo decodes from a few kilobytes: more is a fault, not a big input.
  if nice "$tree/fuzz_$target" "$corpus" "$root/hardening/corpus/$target" \
    -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=128 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1 >"$work/$target.log" 2>&1; then
    pass "fuzz $target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$target.log" | cut -d' ' -f2) runs in ${seconds}s"
  else
    fail "fuzz $target"
    grep -v '^#' "$work/$target.log" | tail -n 60
    ls "$artifacts"
  fi
done

verdict
