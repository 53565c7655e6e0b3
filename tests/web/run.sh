#!/usr/bin/env bash
# The web page in headless Chromium (page_test.js), with the npm packages of
# package-lock.json installed first when they are missing.
set -eu
usage="usage: run.sh build-web/site path/to/glowtessera-capture path/to/glowtessera"
site=${1:?$usage}
capture=${2:?$usage}
player=${3:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$site/index.html" ] || [ ! -f "$site/glowtessera.wasm.gz" ]; then
  echo "no web page in $site: build it with make web" >&2
  exit 1
fi
source "$here/packages.sh"
cd "$here"
exec node page_test.js "$site" "$capture" "$player"
