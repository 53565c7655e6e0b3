#!/usr/bin/env bash
# Broken embedded data, in builds that embed tests/data/corrupt.png in place of
# one catalogue entry (and under the sanitizers, so the failure paths are clean
# too). No display and no audio device are covered by tests/e2e/run.sh.
#  - a broken picture: the scene that loads it stops the program with
#    libspng's error text and status 1, after every frame before it was shown;
#  - a broken soundtrack: start-up stops with the "No audio" error and status 1.
#    A broken build, not a missing device: with no music to play, later or on
#    any device, there is nothing to play on for.
# corrupt.png is a 64 x 16 RGB picture whose first deflate block has the
# reserved block type, so the decoder fails inside the pixel data.
source "$(dirname "$0")/lib.sh"
ensure_display "$@"

sanitizer_env

# The first name card, loaded by the set-up of the key at bar 17.
asan_build glowtessera-capture n_name1_png || exit 1
fps=60
nice "$(capture_tool "$asan_tree")" --fps "$fps" --raw - >"$work/frames" 2>"$work/err"
status=$?
want=$(frames_before 1383936 "$fps")
got=$(($(stat -c %s "$work/frames") / 1024))
[ "$status" = 1 ] && pass "broken picture: status 1" || fail "broken picture: status $status"
grep -qx "n_name1.png: IDAT stream error" "$work/err" && pass "broken picture: libspng's error text" ||
  { fail "broken picture: error text was:"; cat "$work/err"; }
[ "$got" = "$want" ] && pass "broken picture: the $want frames before its scene were shown" ||
  fail "broken picture: $got frames before the error, want $want"
no_reports "broken picture"

asan_build glowtessera mp3 || exit 1
SDL_AUDIODRIVER=dummy without_leak_check "$asan_tree/glowtessera" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 1 ] && pass "broken soundtrack: status 1" || fail "broken soundtrack: status $status"
grep -q "^No audio" "$work/err" && [ "$(sed -n 2p "$work/out" | cut -c1-8)" = "Decoder:" ] &&
  pass "broken soundtrack: decoder line, then the No audio error" ||
  { fail "broken soundtrack: output was:"; cat "$work/out" "$work/err"; }
no_reports "broken soundtrack"
# Leave the tree embedding the real catalogue again.
cmake -S "$root" -B "$asan_tree" -DGLOWTESSERA_CORRUPT_ASSET= >/dev/null

verdict
