#!/usr/bin/env bash
# Everything under AddressSanitizer + UndefinedBehaviorSanitizer (float-cast-
# overflow included, no recovery): the unit tests (the web page's browser test
# aside: nothing of it runs natively but the capture), the real program's
# end-to-end checks (the lost audio device's too), and whole captures at 60 and 144 fps and a two-pass loop.
# Any report fails.
source "$(dirname "$0")/lib.sh"

asan_build all || exit 1
sanitizer_env

# The SDL program's runs go without leak checks: X11, D-Bus, PulseAudio and the
# GL driver leave blocks behind at exit.
sdl_program_runs="^(end_to_end|lost_audio_device|audio_server_without_sink|silent_without_audio_device)"
# The picture-against-sound measurements, and the players in step, judge a
# release build's timing in ms; the same sound-server stream runs under the
# sanitizers in lost_audio_device, the together players' code in the unit
# tests, and together_clock preloads libfaketime, which must not come before
# the sanitizers' runtime.
# The docs' examples are a reader's runs of the programs, minutes of them, that
# the end-to-end checks already cover under the sanitizers.
(cd "$asan_tree" && nice ctest -j 2 -E "$sdl_program_runs|^web_page|^heard_in_step_|^speakers_in_step_|^players_in_step|^together_clock|^docs_shell_blocks" --output-on-failure) &&
  pass "unit tests" || fail "unit tests"
no_reports "unit tests"
(cd "$asan_tree" && without_leak_check nice ctest -j 2 -R "$sdl_program_runs" --output-on-failure) && pass "end to end" || fail "end to end"
no_reports "end to end"

capture=$(capture_tool "$asan_tree")
lastKeyStart=10577952

# capture_run NAME ARGS...: a whole capture into $work/NAME.raw.
capture_run() {
  local name=$1
  shift
  nice "$capture" "$@" --raw "$work/$name.raw" 2>"$work/$name.err"
  local status=$?
  [ "$status" = 0 ] && pass "capture $*: status 0" || { fail "capture $*: status $status"; cat "$work/$name.err"; }
  no_reports "capture $*"
}
frames() { echo $(($(stat -c %s "$1") / 1024)); }

for fps in 60 144; do
  capture_run "run$fps" --fps "$fps"
  want=$(frames_before "$lastKeyStart" "$fps")
  got=$(frames "$work/run$fps.raw")
  [ "$got" = "$want" ] && pass "$fps fps: $got frames, the whole script" || fail "$fps fps: $got frames, want $want"
done

# The first pass of a loop is the whole run, and a second pass follows it.
capture_run loop --fps 60 --loop 2
single=$(frames "$work/run60.raw")
looped=$(frames "$work/loop.raw")
cmp -s -n "$((single * 1024))" "$work/loop.raw" "$work/run60.raw" && pass "loop: first pass equals the whole run" ||
  fail "loop: first pass differs from the whole run"
[ "$looped" -ge $((2 * single - 1)) ] && [ "$looped" -le $((2 * single + 1)) ] && pass "loop: $looped frames, two passes" ||
  fail "loop: $looped frames for two passes of $single"

verdict
