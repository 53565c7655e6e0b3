#!/usr/bin/env bash
# The ```sh blocks of README.md and docs/*.md, run as a reader would under a
# virtual display of their own with SDL's dummy audio driver
# (tests/docs/run_blocks.py says how).
#   bash tests/docs/shell_blocks.sh ROOT BUILD [--seconds N]
root=${1:?usage: shell_blocks.sh ROOT BUILD [--seconds N]}
build=${2:?}
shift 2
source "$(dirname "$0")/../e2e/lib.sh"
start_display 1280x720
export SDL_AUDIODRIVER=dummy
# A reader's runs of make are not parts of a CI run's timings.
unset GLOWTESSERA_TIMES GLOWTESSERA_TIMES_PREFIX
python3 -B "$(dirname "$0")/run_blocks.py" "$root" "$build" "$work" "$@"
