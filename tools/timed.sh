#!/bin/sh
# timed.sh LABEL COMMAND...: runs COMMAND and exits with its status. Where
# GLOWTESSERA_TIMES names a file, it also adds a line "LABEL<tab>SECONDS" to
# it, after the lines of any timed.sh that COMMAND runs in turn: their labels
# are prefixed with "LABEL › ", so a table shows each part with its own parts.
# tools/timings-table.sh prints such a file as a table.
label=$1
shift
[ -n "${GLOWTESSERA_TIMES:-}" ] || exec "$@"
full="${GLOWTESSERA_TIMES_PREFIX:-}$label"
start=$(date +%s)
status=0
GLOWTESSERA_TIMES_PREFIX="$full › " "$@" || status=$?
printf '%s\t%s\n' "$full" "$(($(date +%s) - start))" >>"$GLOWTESSERA_TIMES"
exit "$status"
