#!/usr/bin/env bash
# Prints "URI SUITE" for every binary-package source in this host's apt
# configuration (one-line sources.list files and deb822 .sources files), in
# the order apt reads them; disabled entries are skipped.
set -euo pipefail

one_line_files() {
  [ -f /etc/apt/sources.list ] && echo /etc/apt/sources.list
  local f
  for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && echo "$f"; done
  return 0
}

deb822_files() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && echo "$f"; done
  return 0
}

one_line_files | while read -r f; do
  awk '
    $1 == "deb" {
      i = 2
      if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
      print $i, $(i + 1)
    }' "$f"
done

deb822_files | while read -r f; do
  awk '
    function flush(   u, s, nu, ns, a, b) {
      if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "") {
        nu = split(uris, u, " "); ns = split(suites, s, " ")
        for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) print u[a], s[b]
      }
      types = uris = suites = enabled = ""
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    {
      key = tolower($1); sub(/:$/, "", key)
      value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      if (key == "types") types = value
      else if (key == "uris") uris = value
      else if (key == "suites") suites = value
      else if (key == "enabled") enabled = tolower(value)
    }
    END { flush() }' "$f"
done
