#!/usr/bin/env bash
# Soak: the capture tool in loop mode for 20 script passes (SOAK_PASSES) at
# 60 fps under AddressSanitizer + UndefinedBehaviorSanitizer: no report, and
# the peak memory of the long run is no higher than that of a 2-pass run, so
# nothing piles up from one pass to the next.
source "$(dirname "$0")/lib.sh"
passes=${SOAK_PASSES:-20}

asan_build glowtessera-capture || exit 1
sanitizer_env
capture=$(capture_tool "$asan_tree")

# loop_run NAME PASSES: the loop into nowhere; resident peak in $work/NAME.time.
loop_run() {
  /usr/bin/time -f %M -o "$work/$1.time" nice "$capture" --fps 60 --loop "$2" --raw /dev/null 2>"$work/$1.err"
  local status=$?
  [ "$status" = 0 ] || { fail "$1: status $status"; cat "$work/$1.err"; }
}

# With the full quarantine of freed blocks, so a use after free in any pass is caught.
SECONDS=0
loop_run soak "$passes"
pass "$passes passes in ${SECONDS}s"
no_reports "$passes passes"

# Peak memory from the allocator's own statistics at exit: the high-water mark
# of every size class's mapping plus that of large blocks, in kB. Without a
# quarantine they follow the program's blocks alone. The resident peak is
# shown but does not decide: ASan's shadow of large blocks, mapped anew at
# other addresses each time, creeps up even when the program's memory does not.
allocator_peak_kb() {
  awk '/ mapped: /{ for (i = 1; i <= NF; i++) if ($i == "mapped:") small += $(i + 1) }
       /LargeMmapAllocator:/{ for (i = 1; i <= NF; i++) if ($i == "max") large = $(i + 1) }
       END { print small + large * 1024 }' "$1"
}
for run in 2 "$passes"; do
  ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=0:atexit=1:print_stats=1" loop_run "stats$run" "$run"
  # The exit statistics go to the report folder like a report would.
  cat "$reports"/report.* >"$work/stats$run.txt" 2>/dev/null
  rm -f "$reports"/report.*
done
short=$(allocator_peak_kb "$work/stats2.txt")
long=$(allocator_peak_kb "$work/stats$passes.txt")
grep -q "Stats: LargeMmapAllocator" "$work/stats2.txt" || fail "no allocator statistics"
[ "$long" -le "$short" ] && pass "allocator peak: $long kB after $passes passes, $short kB after 2" ||
  fail "allocator peak grew: $long kB after $passes passes, $short kB after 2"
echo "resident peak: $(cat "$work/stats$passes.time") kB after $passes passes, $(cat "$work/stats2.time") kB after 2"

verdict
