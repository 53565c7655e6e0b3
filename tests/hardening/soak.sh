#!/usr/bin/env bash
# Soak: the capture tool in loop mode for 20 script passes at 60 fps under
# AddressSanitizer + UndefinedBehaviorSanitizer. No report, and the peak memory
# of the 20-pass run is no higher than that of a 2-pass run: nothing piles up
# from one pass to the next.
source "$(dirname "$0")/lib.sh"
passes=${SOAK_PASSES:-20}

asan_build glowtessera-capture || exit 1
sanitizer_env
# ASan keeps freed blocks in a quarantine (256 MB by default) before reusing
# them, which would grow with every pass; a small one is full within the first
# pass, so the peak measures the program itself.
export ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=16"
capture=$(capture_tool "$asan_tree")

# peak_kb PASSES: runs the loop and prints its peak resident memory in kB.
peak_kb() {
  /usr/bin/time -f %M -o "$work/time.$1" nice "$capture" --fps 60 --loop "$1" --raw - >/dev/null 2>"$work/err.$1"
  local status=$?
  [ "$status" = 0 ] || { fail "$1 passes: status $status"; cat "$work/err.$1" >&2; }
  tail -n1 "$work/time.$1"
}

SECONDS=0
short=$(peak_kb 2)
long=$(peak_kb "$passes")
pass "ran 2 and $passes passes in ${SECONDS}s"
no_reports "soak"
[ "$long" -le "$short" ] && pass "peak memory: $long kB after $passes passes, $short kB after 2" ||
  fail "peak memory grew: $long kB after $passes passes, $short kB after 2"

verdict
