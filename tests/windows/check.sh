#!/usr/bin/env bash
# make check-windows: the Windows release against the native build.
#   check.sh WIN_DIR NATIVE_CAPTURE
# - the zip holds the three programs, README.txt and the licences, and the
#   programs import only DLLs that come with Windows;
# - glowtessera-capture.exe --raw under Wine (a private prefix under WIN_DIR,
#   made once) gives the same bytes as the native capture, for the whole run
#   at 60 fps and for bars 40:47 at 144 fps;
# - glowtessera-capture.exe --video under Wine with a stand-in ffmpeg.exe
#   (ffmpeg_stand_in.c) against the native capture with its own stand-in:
#   the same arguments but the output's name, the frames of --raw, as many
#   bytes of chapters (descriptor 5) and of soundtrack, the file where asked; no ffmpeg.exe, or one that
#   fails, gives the message and status 1 and leaves no file;
# - glowtessera.exe under Wine on a private Xvfb with SDL's disk audio: its
#   console lines in order, the audio written, the window's 16 x 16 grid
#   changing from one second to the next, F11 filling the 800 x 600 screen
#   and F11 again giving back the 512 x 512 window, Escape ending it with
#   "Exiting.." and status 0; a bad option gives the usage and status 2;
# - glowtessera.exe --no-window --panel ddp://127.0.0.1:PORT under Wine
#   reaching the native glowtessera-panel-view on loopback.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../verdicts.sh"
source "$here/../e2e/grid.sh"

# Run inside xvfb-run: start the demo and wait for the music; shoot the
# window twice a second apart, press F11 and shoot the screen, F11 again and
# shoot the window, then press Escape.
play_and_escape() {
  local package=$1 work=$2
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.pcm" wine "$package/glowtessera.exe" \
    >"$work/demo.out" 2>"$work/demo.err" &
  local pid=$! window=""
  for _ in $(seq 60); do
    grep -q "^Playing demo\.\.\." "$work/demo.err" && break
    sleep 1
  done
  sleep 3
  window=$(demo_window)
  if [ -n "$window" ]; then
    import -window "$window" "$work/window.png" 2>/dev/null
    sleep 1
    import -window "$window" "$work/later.png" 2>/dev/null
    press_and_shoot "$window" F11 root "$work/fullscreen"
    press_and_shoot "$window" F11 "$window" "$work/back"
    xdotool key --window "$window" Escape
  fi
  await_end "$pid" 30
  echo "$end_status" >"$work/demo.status"
}

# press_and_shoot WINDOW KEY SHOT_WINDOW NAME: the key, then NAME.png of
# SHOT_WINDOW and the window's size in NAME.size once it has settled.
press_and_shoot() {
  xdotool key --window "$1" "$2"
  sleep 2
  xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w "x" h }' >"$4.size"
  import -window "$3" "$4.png" 2>/dev/null
}
if [ "$1" = --play ]; then
  play_and_escape "$2" "$3"
  exit 0
fi

win_dir=$(cd "$1" && pwd)
native_capture=$2
zip=$(ls "$win_dir"/glowtessera-*-win64.zip 2>/dev/null | head -n1)
[ -n "$zip" ] || { fail "no glowtessera-*-win64.zip in $win_dir"; verdict; exit; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export WINEPREFIX=$win_dir/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || wine wineboot --init >/dev/null 2>&1

# What a clean Windows 10 or 11 has in System32, of what these programs use.
system_dlls="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
  imm32.dll winmm.dll version.dll setupapi.dll ws2_32.dll shlwapi.dll msvcrt.dll cfgmgr32.dll"

check_zip() {
  (cd "$work" && python3 -m zipfile -e "$zip" .) || { fail "the zip does not unpack"; return; }
  local top
  top=$(ls "$work")
  package=$work/$top
  local f
  for f in glowtessera.exe glowtessera-capture.exe glowtessera-panel-view.exe README.txt \
    licences/glowtessera.txt licences/SDL2.txt licences/mpg123.txt licences/libspng.txt licences/zlib.txt \
    licences/mingw-w64.txt licences/gcc-runtime.txt; do
    [ -s "$package/$f" ] && pass "the zip holds $f" || fail "the zip lacks $f"
  done
  local dlls
  dlls=$(find "$package" -iname '*.dll')
  [ -z "$dlls" ] && pass "no DLL in the zip" || fail "DLLs in the zip: $dlls"
  for f in "$package"/*.exe; do
    local imported extra=""
    imported=$(x86_64-w64-mingw32-objdump -p "$f" | awk '/DLL Name:/ { print tolower($3) }')
    for dll in $imported; do
      [[ " $(echo $system_dlls) " == *" $dll "* ]] || extra="$extra $dll"
    done
    [ -z "$extra" ] && pass "$(basename "$f") imports only system DLLs ($(echo $imported))" ||
      fail "$(basename "$f") imports$extra"
  done
}

same_frames() {
  local label=$1
  shift
  local native windows
  native=$("$native_capture" "$@" --raw - | sha256sum | cut -d' ' -f1)
  windows=$(wine "$package/glowtessera-capture.exe" "$@" --raw - 2>"$work/wine.err" | sha256sum | cut -d' ' -f1)
  [ "$native" = "$windows" ] && pass "$label: the same frames as native ($native)" ||
    { fail "$label: native $native, Windows $windows"; tail -n 5 "$work/wine.err"; }
}

# Each capture with its own stand-in for ffmpeg, side by side.
video_stand_ins() {
  mkdir -p "$work/native-bin" "$work/windows-bin"
  cp "$here/ffmpeg_stand_in.py" "$work/native-bin/ffmpeg"
  x86_64-w64-mingw32-gcc-posix -O2 -o "$work/windows-bin/ffmpeg.exe" "$here/ffmpeg_stand_in.c"
}

# capture_video FOLDER FILE [VAR=VALUE...]: the Windows capture's --video
# FILE, relative to FOLDER, with the stand-in on the PATH and the settings
# given; its standard error in $work/video.err, its status returned.
capture_video() {
  local folder=$1 file=$2
  shift 2
  (cd "$folder" && env "$@" GLOWTESSERA_STAND_IN_REPORT="$(winepath -w "$work/windows.report")" \
    timeout 120 wine "$package/glowtessera-capture.exe" --bars 40:41 --fps 24 --video "$file" 2>"$work/video.err")
}

check_video() {
  video_stand_ins || { fail "the stand-in ffmpeg.exe does not build"; return; }
  local on_path status
  on_path=WINEPATH=$(winepath -w "$work/windows-bin")
  GLOWTESSERA_STAND_IN_REPORT="$work/native.report" PATH="$work/native-bin:$PATH" \
    "$native_capture" --bars 40:41 --fps 24 --video "$work/native.mkv" 2>/dev/null
  "$native_capture" --bars 40:41 --fps 24 --raw "$work/frames.raw"
  mkdir "$work/my clips" "$work/failed"
  capture_video "$work" 'my clips\take 1.mkv' "$on_path"
  status=$?
  [ "$status" = 0 ] && [ -s "$work/frames.raw" ] && cmp -s "$work/my clips/take 1.mkv" "$work/frames.raw" &&
    [ "$(ls -A "$work/my clips")" = "take 1.mkv" ] &&
    pass "--video under Wine: the frames of --raw, in 'my clips\take 1.mkv' and nothing else there" ||
    { fail "--video under Wine: status $status, $(ls -A "$work/my clips")"; tail -n 5 "$work/video.err"; }
  grep -q "^chapters [1-9]" "$work/native.report" && grep -q "^audio [1-9]" "$work/native.report" &&
    cmp -s "$work/native.report" "$work/windows.report" &&
    pass "ffmpeg.exe got the native ffmpeg's arguments, $(tail -n2 "$work/native.report" | tr '\n' ' ')bytes" ||
    fail "ffmpeg.exe got: $(diff "$work/native.report" "$work/windows.report" 2>&1 | head -n 5)"

  capture_video "$work/failed" none.mkv
  status=$?
  [ "$status" = 1 ] && grep -q "needs ffmpeg, and there is none in PATH" "$work/video.err" &&
    [ -z "$(ls -A "$work/failed")" ] && pass "--video without ffmpeg.exe: the message, status 1, no file" ||
    fail "--video without ffmpeg.exe: status $status, $(cat "$work/video.err") $(ls -A "$work/failed")"
  capture_video "$work/failed" failed.mkv "$on_path" GLOWTESSERA_STAND_IN_EXIT=1
  status=$?
  [ "$status" = 1 ] && grep -q "ffmpeg failed (exit status 1)" "$work/video.err" && [ -z "$(ls -A "$work/failed")" ] &&
    pass "ffmpeg.exe exiting with 1: the message, status 1, no file" ||
    fail "ffmpeg.exe exiting with 1: status $status, $(cat "$work/video.err") $(ls -A "$work/failed")"
}

# The native viewer records 30 frames that the Windows demo sends it.
check_panel() {
  local viewer port viewer_pid demo_pid
  viewer="$(dirname "$native_capture")/glowtessera-panel-view"
  port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$viewer" --protocol ddp --port "$port" --raw "$work/panel.raw" --frames 30 2>"$work/viewer.err" &
  viewer_pid=$!
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/panel.pcm" wine "$package/glowtessera.exe" --no-window \
    --panel "ddp://127.0.0.1:$port" >/dev/null 2>&1 &
  demo_pid=$!
  await_end "$viewer_pid" 60
  kill "$demo_pid" 2>/dev/null
  wait "$demo_pid" 2>/dev/null
  wineserver -w
  [ "$(stat -c %s "$work/panel.raw" 2>/dev/null)" = $((30 * 1024)) ] &&
    pass "glowtessera.exe --no-window --panel reached the native viewer" ||
    fail "the native viewer got from glowtessera.exe: $(cat "$work/viewer.err")"
}

# window_shot WHAT NAME: NAME.png shows the 512 x 512 window of 32-pixel cells.
window_shot() {
  local size spread
  size=$(identify -format "%wx%h" "$2.png" 2>/dev/null)
  spread=$(cell_spread "$2.png" 32 2>/dev/null)
  [ "$size" = 512x512 ] && [ "$spread" = 0 ] && pass "$1: 512 x 512 window of 32-pixel cells" ||
    fail "$1: window '$size', cell spread '$spread'"
}

# The shots play_and_escape took: the window, changing from one second to the
# next; after F11 the 800 x 600 screen, the grid centred on it between black
# bars; after F11 again the window.
check_shots() {
  local changed side="" cell="" spread="" bars="" colours=""
  window_shot "glowtessera.exe" "$work/window"
  changed=$(compare -metric AE "$work/window.png" "$work/later.png" null: 2>&1)
  [ "${changed:-0}" -gt 0 ] 2>/dev/null && pass "a second later $changed pixels have changed" ||
    fail "a second later the window shows '$changed' changed pixels"
  read -r side cell spread bars colours < <(screen_grid "$work/fullscreen.png" "$work/grid.png" 2>/dev/null)
  [ "$(cat "$work/fullscreen.size" 2>/dev/null)" = 800x600 ] && [ "${spread:-}" = 0 ] && [ "${bars:-}" = 0 ] &&
    [ "${colours:-0}" -gt 1 ] && pass "F11: the window fills the screen, a $side x $side grid of $cell-pixel cells" ||
    fail "F11: window $(cat "$work/fullscreen.size" 2>/dev/null), grid $side of ${cell:-?}-pixel cells, cell spread '$spread', bars '$bars'"
  [ "$(cat "$work/back.size" 2>/dev/null)" = 512x512 ] && window_shot "F11 again" "$work/back" ||
    fail "F11 again: window $(cat "$work/back.size" 2>/dev/null)"
}

check_demo() {
  # Wine's server for the prefix outlives the programs for a while, still
  # bound to the display it had: the demo's own display needs a fresh one.
  wineserver -w
  xvfb-run -a -s "-screen 0 800x600x24" bash "$0" --play "$package" "$work"
  wineserver -w
  local lines status
  status=$(cat "$work/demo.status" 2>/dev/null)
  lines=$(tr -d '\r' <"$work/demo.out" | sed 's/[0-9][0-9]*/N/g' | tr '\n' '|')
  [ "$lines" = "Refresh rate is NHz|Decoder: bitrate N, samplerate N|Exiting..|" ] &&
    pass "glowtessera.exe printed its console lines in order" || fail "glowtessera.exe printed: $(cat "$work/demo.out")"
  grep -q "^Playing demo\.\.\." "$work/demo.err" && pass "glowtessera.exe: Playing demo..." ||
    fail "no 'Playing demo...': $(tail -n 3 "$work/demo.err")"
  [ -s "$work/audio.pcm" ] && pass "glowtessera.exe wrote audio" || fail "glowtessera.exe wrote no audio"
  [ "$status" = 0 ] && pass "Escape ends glowtessera.exe with status 0" || fail "Escape: status ${status:-none}"
  check_shots
  check_panel
  wine "$package/glowtessera.exe" --no-such-option >/dev/null 2>"$work/usage.err"
  status=$?
  [ "$status" = 2 ] && grep -q "^Usage: glowtessera" "$work/usage.err" &&
    pass "a bad option gives the usage and status 2" || fail "a bad option: status $status"
}

check_zip
if [ -n "${package:-}" ]; then
  same_frames "whole run at 60 fps" --fps 60
  same_frames "bars 40:47 at 144 fps" --fps 144 --bars 40:47
  check_video
  check_demo
fi
verdict
