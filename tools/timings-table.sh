#!/bin/sh
# timings-table.sh FILE: the parts that tools/timed.sh recorded in FILE as a
# Markdown table, each part before its own parts ("A › B" comes under "A"),
# in minutes and seconds. A part that never finished has no line.
[ -s "$1" ] || exit 0
awk -F '\t' '
  function clock(s) { return sprintf("%d:%02d", s / 60, s % 60) }
  {
    # A part is recorded after its own parts: it goes before the first of them.
    at = n + 1
    for (i = n; i >= 1; i--) if (index(label[i], $1 " › ") == 1) at = i
    for (i = n; i >= at; i--) { label[i + 1] = label[i]; secs[i + 1] = secs[i] }
    label[at] = $1; secs[at] = $2; n++
  }
  END {
    print "| Part | Time (m:ss) |"
    print "|---|---:|"
    for (i = 1; i <= n; i++) print "| " label[i] " | " clock(secs[i]) " |"
  }' "$1"
