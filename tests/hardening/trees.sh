#!/usr/bin/env bash
# Builds the hardening runs' trees ahead of them (make test does it at idle
# priority while ctest runs), so that the runs find them ready.
source "$(dirname "$0")/lib.sh"
asan_build all && tsan_build && fuzz_build
