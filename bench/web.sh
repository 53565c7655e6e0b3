#!/usr/bin/env bash
# The web page's start in headless Chromium (bench/web_bench.js): start screen,
# key to music and picture, and bytes transferred before the first frame, over
# an emulated 10 Mbit/s link with 40 ms latency and unthrottled; RUNS loads each.
set -eu
site=${1:?usage: web.sh build-web/site}
if [ ! -f "$site/index.html" ]; then
  echo "no web page in $site: build it with make web" >&2
  exit 1
fi
source "$(dirname "$0")/../tests/web/packages.sh"
exec node "$(dirname "$0")/web_bench.js" "$site" "${RUNS:-5}"
