# Shared by the hardening scripts: build trees, sanitizer settings, verdicts.
# Source it; it sets root (the repository) and prefix (build trees' prefix).
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
prefix="$root/${BUILD_DIR:-build}"
source "$root/tests/verdicts.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# build_tree DIR "TARGETS" CMAKE-ARGS...: configures and builds, gently (the CPU is shared).
build_tree() {
  local dir=$1 targets=$2
  shift 2
  cmake -S "$root" -B "$dir" "$@" >"$work/configure.log" || { cat "$work/configure.log"; return 1; }
  # shellcheck disable=SC2086
  nice cmake --build "$dir" -j "${JOBS:-2}" --target $targets
}

# Every sanitizer writes its reports into $reports and ends the run with status 86,
# which no program here uses, so a report can never pass for an expected failure.
sanitizer_env() {
  reports="$work/reports"
  mkdir -p "$reports"
  export ASAN_OPTIONS="exitcode=86:log_path=$reports/report:detect_leaks=1:check_initialization_order=1"
  export UBSAN_OPTIONS="exitcode=86:print_stacktrace=1:log_path=$reports/report"
  export TSAN_OPTIONS="exitcode=86:log_path=$reports/report:suppressions=$root/hardening/tsan.supp"
}

# The SDL program loads X11, D-Bus and GL drivers that leave blocks behind at
# exit (some from libraries already unloaded, so no suppression can name them):
# check its memory errors, not their leaks. Leaks in the core are caught by the
# unit tests and the capture runs.
without_leak_check() { ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" "$@"; }

no_reports() {
  if ls "$reports"/report.* >/dev/null 2>&1; then
    fail "$1: sanitizer reports"
    cat "$reports"/report.*
    rm -f "$reports"/report.*
  else
    pass "$1: no sanitizer reports"
  fi
}

# Frames a capture emits at fps before the position passes start: the first
# pass n with floor(n * 44100 / fps) > start is the one that switches.
frames_before() {
  local start=$1 fps=$2
  echo $((((start + 1) * fps + 44099) / 44100))
}

# Reruns the calling script on a virtual display of its own.
ensure_display() {
  [ -n "${GLOWTESSERA_XVFB:-}" ] && return 0
  rm -rf "$work"
  GLOWTESSERA_XVFB=1 exec xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" bash "$0" "$@"
}

# One AddressSanitizer tree serves every run: the corrupted-asset builds only
# reassemble the embedded catalogue and relink. asan_build TARGETS [ASSET]
# builds it with ASSET's bytes taken from tests/data/corrupt.png.
asan_tree="$prefix-asan"
asan_build() {
  build_tree "$asan_tree" "$1" -DGLOWTESSERA_SANITIZE=ON -DGLOWTESSERA_TESTS=ON -DGLOWTESSERA_CORRUPT_ASSET="${2:-}"
}

capture_tool() { echo "$1/glowtessera-capture"; }

# The real program's debug build under ThreadSanitizer, and the libFuzzer
# targets with clang.
tsan_tree="$prefix-tsan"
tsan_build() {
  build_tree "$tsan_tree" glowtessera -DGLOWTESSERA_TSAN=ON -DGLOWTESSERA_DEBUG=ON -DGLOWTESSERA_TESTS=OFF
}
fuzz_tree="$prefix-fuzz"
fuzz_build() {
  CC=clang CXX=clang++ build_tree "$fuzz_tree" fuzz_targets -DGLOWTESSERA_FUZZ=ON -DGLOWTESSERA_TESTS=OFF
}
