# Shared by the scripts that receive a demo's frames: a free UDP port on
# loopback, frame counts of --raw files, and the check that a --no-window run
# sent the music's frames. Source it after tests/verdicts.sh.

free_port() { python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

frames_in() { echo $(($(stat -c %s "$1") / 1024)); }

# expect_three_seconds_at_30 LABEL RECEIVED CAPTURE WORK: RECEIVED, 3 s of a
# 30 fps run, holds about 90 frames that follow the music as CAPTURE gives it.
expect_three_seconds_at_30() {
  local label=$1 received=$2 capture=$3 frames
  frames=$(frames_in "$received")
  [ "$frames" -ge 80 ] && [ "$frames" -le 100 ] && pass "$label: $frames frames in 3 s at 30 fps" ||
    fail "$label: $frames frames in 3 s at 30 fps"
  "$capture" --fps 30 --bars 0:3 --raw "$4/c30.raw"
  python3 "$(dirname "${BASH_SOURCE[0]}")/follows_music.py" "$received" "$4/c30.raw" &&
    pass "$label: the frames follow the music" || fail "$label: the frames do not follow the music"
}
