#!/usr/bin/env bash
# LED panels on loopback: the capture tool's frames reach the panel viewer
# byte for byte over each protocol; the demo without a window sends at the
# chosen rate from the music clock and ends cleanly on SIGTERM; a panel nobody
# listens on costs one warning; bad panels stop the demo before it starts.
# Every packet goes to 127.0.0.1.
set -u
source "$(dirname "$0")/../verdicts.sh"
source "$(dirname "$0")/frames.sh"
program=${1:?usage: panels.sh glowtessera glowtessera-capture glowtessera-panel-view}
capture=${2:?}
viewer=${3:?}
work=$(mktemp -d)
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"  # the E1.31 identity goes here, not into the user's folder



# Starts the viewer recording one protocol on a fresh port into $1; more
# viewer options may follow.
start_viewer() {
  local raw=$1 protocol=$2
  shift 2
  port=$(free_port)
  "$viewer" --protocol "$protocol" --port "$port" --raw "$raw" "$@" 2>"$raw.log" &
  viewer_pid=$!
  pids+=("$viewer_pid")
  sleep 0.3
}

stop_viewer() {
  sleep 0.3  # the last datagrams are on their way
  kill -TERM "$viewer_pid"
  wait "$viewer_pid"
}


# check_arrives URL PROTOCOL [VIEWER OPTIONS]: the capture's frames reach
# the viewer byte for byte (PORT in the URL is the viewer's port).
check_arrives() {
  local url=$1 protocol=$2
  shift 2
  start_viewer "$work/v.raw" "$protocol" "$@"
  "$capture" --bars 8:9 --raw "$work/r.raw" --panel "${url/PORT/$port}" 2>"$work/capture.err"
  local status=$?
  stop_viewer
  if [ "$status" = 0 ] && [ -s "$work/r.raw" ] && cmp -s "$work/r.raw" "$work/v.raw"; then
    pass "$url: $(frames_in "$work/r.raw") frames arrive as captured"
  else
    fail "$url: capture status $status, $(frames_in "$work/r.raw") frames captured, $(frames_in "$work/v.raw") received"
    cat "$work/capture.err" "$work/v.raw.log"
  fi
}

# The same frames, byte for byte, over each protocol.
for protocol in ddp e131 artnet; do
  check_arrives "$protocol://127.0.0.1:PORT" "$protocol"
done

# A 32 x 32 matrix of four 16 x 16 panels chained in a serpentine, each
# wired as one: every cell comes back from its block of LEDs.
tiled="size=32&tiles=2x2&tile-map=serpentine&map=serpentine"
check_arrives "ddp://127.0.0.1:PORT?$tiled" ddp --wiring "$tiled"
check_arrives "e131://127.0.0.1:PORT/3?$tiled&slots=512&sync=3" e131 --universe 3 --wiring "$tiled&slots=512"
check_arrives "artnet://127.0.0.1:PORT?$tiled&sync=1" artnet --wiring "$tiled"

# A relay that holds back the later universes of every frame (and the sync
# after them): each frame the viewer shows must be one the capture made,
# never the new first half over the old second half.
relay() {
  python3 -c '
import socket, sys, time
listen, forward, ready = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", listen))
s.settimeout(3)
open(ready, "w").close()
out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
try:
    while True:
        data = s.recv(2048)
        if len(data) > 114 and data[21] == 4 and data[114] != 1:  # a data packet of a later universe
            time.sleep(0.08)
        out.sendto(data, ("127.0.0.1", forward))
except socket.timeout:
    pass
' "$@"
}
whole_frames_only() {
  python3 -c '
import sys
captured = open(sys.argv[1], "rb").read()
shown = open(sys.argv[2], "rb").read()
made = {captured[i:i + 1024] for i in range(0, len(captured), 1024)}
frames = [shown[i:i + 1024] for i in range(0, len(shown), 1024)]
sys.exit(0 if frames and all(f in made for f in frames) else 1)
' "$@"
}
for sync in 0 1; do
  start_viewer "$work/late.raw" e131
  relay_port=$(free_port)
  rm -f "$work/relay.ready"
  relay "$relay_port" "$port" "$work/relay.ready" &
  relay_pid=$!
  for _ in $(seq 50); do [ -e "$work/relay.ready" ] && break; sleep 0.1; done
  "$capture" --fps 20 --bars 8:8 --raw "$work/r.raw" --panel "e131://127.0.0.1:$relay_port?sync=$sync" 2>"$work/capture.err"
  wait "$relay_pid"
  stop_viewer
  whole_frames_only "$work/r.raw" "$work/late.raw" &&
    pass "universes far apart (sync=$sync): $(frames_in "$work/late.raw") frames shown, none torn" ||
    fail "universes far apart (sync=$sync): a torn frame or none"
done

# Stream ends: on SIGTERM, the capture and the demo without a window tell an
# E1.31 receiver that the stream ended.
for sender in capture program; do
  start_viewer "$work/end.raw" e131
  if [ "$sender" = capture ]; then
    "$capture" --raw /dev/null --panel "e131://127.0.0.1:$port" 2>"$work/sender.err" &
  else
    SDL_AUDIODRIVER=dummy "$program" --no-window --panel "e131://127.0.0.1:$port" >/dev/null 2>"$work/sender.err" &
  fi
  sender_pid=$!
  # Up to 20 s for the first frames: a sanitizer build on a loaded machine starts slowly.
  for _ in $(seq 200); do [ "$(frames_in "$work/end.raw")" -ge 10 ] && break; sleep 0.1; done
  kill -TERM "$sender_pid"
  wait "$sender_pid"
  stop_viewer
  grep -q "e131 universe 1: the stream ended" "$work/end.raw.log" && [ "$(frames_in "$work/end.raw")" -ge 10 ] &&
    pass "$sender: SIGTERM ends the E1.31 stream and the viewer says so" ||
    { fail "$sender: no stream end after SIGTERM"; cat "$work/sender.err" "$work/end.raw.log"; }
done

# Without a window: 30 frames a second for 3 s, following the music.
start_viewer "$work/nw.raw" ddp
SDL_AUDIODRIVER=dummy "$program" --no-window --fps 30 --panel "ddp://127.0.0.1:$port" >"$work/out" 2>"$work/err" &
demo_pid=$!
for _ in $(seq 100); do grep -q "Playing demo" "$work/err" && break; sleep 0.1; done
sleep 3
kill -TERM "$demo_pid"
wait "$demo_pid"
status=$?
stop_viewer
summary="glowtessera: panel ddp://127.0.0.1:$port: [0-9]* frames sent; the worst frame asked for [0-9]* mA"
[ "$status" = 0 ] && [ "$(tail -n1 "$work/out")" = "Exiting.." ] && ! grep -q "Refresh rate" "$work/out" &&
  [ "$(head -n1 "$work/err")" = "Playing demo..." ] && [ "$(wc -l <"$work/err")" = 2 ] && tail -n1 "$work/err" | grep -qx "$summary" &&
  pass "--no-window: SIGTERM ends it with Exiting.., the panel's summary and status 0" ||
  { fail "--no-window: status $status; console:"; cat "$work/out" "$work/err"; }
expect_three_seconds_at_30 --no-window "$work/nw.raw" "$capture" "$work"

# Nobody listening: one warning, the demo plays on.
port=$(free_port)
SDL_AUDIODRIVER=dummy "$program" --no-window --panel "ddp://127.0.0.1:$port" >"$work/out" 2>"$work/err" &
demo_pid=$!
sleep 2
kill -TERM "$demo_pid"
wait "$demo_pid"
status=$?
warnings=$(grep -c "ddp://127.0.0.1:$port: .*keeps trying" "$work/err")
[ "$status" = 0 ] && [ "$warnings" = 1 ] && grep -q "refused" "$work/err" && pass "unreachable panel: one warning" ||
  { fail "unreachable panel: status $status, $warnings warnings"; cat "$work/err"; }

# Bad panels end the demo with one line and status 2 before anything opens
# (no display here: opening the window would fail with status 1). A host
# that cannot be resolved does not: panels_network.sh.
check_refused() {
  local expect=$1
  shift
  env -u DISPLAY SDL_AUDIODRIVER=dummy "$program" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  if [ "$status" = 2 ] && [ "$(wc -l <"$work/err")" = 1 ] && grep -q -- "$expect" "$work/err" && [ ! -s "$work/out" ]; then
    pass "refused: $*"
  else
    fail "refused: $*: status $status"; cat "$work/out" "$work/err"
  fi
}
check_refused 'map wants' --panel 'ddp://127.0.0.1?map=zigzag'
check_refused 'unknown protocol' --panel 'udp://127.0.0.1'
check_refused 'first universe' --no-window --panel 'ddp://127.0.0.1' --panel 'e131://127.0.0.1/0'
check_refused 'needs at least one -panel' --no-window

verdict
