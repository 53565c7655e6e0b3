# Shared by the sound tests: a PulseAudio daemon, or a PipeWire stack serving
# PulseAudio clients, of the test's own, null sinks,
# recordings of what they play, and the demo started against it. Source it
# after setting program (the demo to run).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../verdicts.sh"
work=$(mktemp -d)
pulse_pid=""
server_pids=""
demo_pid=""
players=""
recorder=""
busy_pids=""

cleanup() {
  [ -n "$demo_pid" ] && pkill -P "$demo_pid" && kill "$demo_pid" 2>/dev/null  # the demo under xvfb-run too
  for pid in $players; do kill "$pid" 2>/dev/null; done
  [ -n "$recorder" ] && kill "$recorder" 2>/dev/null
  stop_busy_loops
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
  for pid in $server_pids; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }
between() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x > lo && x < hi) }'; }

# A daemon only this test talks to: its own runtime directory and socket, no
# autospawn, no D-Bus, no modules but the protocol (no fallback sink appears
# when the last one goes). Root is allowed to run it as a user daemon.
# PULSE_FLAGS adds to its command line (a log level, say); PULSE_PRELOAD is a
# library preloaded into it alone (libfaketime, for a clock running off).
start_pulse() {
  export HOME="$work" XDG_RUNTIME_DIR="$work/run" PULSE_SERVER="unix:$work/pulse.sock"
  export PULSE_CLIENTCONFIG="$work/client.conf"
  mkdir -m 700 "$work/run"
  echo "autospawn = no" >"$PULSE_CLIENTCONFIG"
  echo "load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse.sock" >"$work/default.pa"
  ${PULSE_PRELOAD:+env LD_PRELOAD=$PULSE_PRELOAD} pulseaudio --daemonize=no --system=false --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    -n ${PULSE_FLAGS:-} -F "$work/default.pa" --log-target=file:"$work/pulse.log" 2>>"$work/pulse.log" &
  pulse_pid=$!
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# PipeWire as a desktop runs it, but only for this test: a session bus of its
# own (WirePlumber needs one), pipewire, wireplumber and pipewire-pulse in its
# own runtime directory, the graph at 44.1 kHz, as the soundtrack (so a null
# sink's monitor records what the demo plays bit for bit). Clients reach it
# through pipewire-pulse's socket; its own fallback sink (auto_null) stands
# in while no other sink is there.
start_pipewire() {
  export HOME="$work" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
  export PULSE_SERVER="unix:$work/run/pulse/native" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
  mkdir -m 700 "$work/run"
  mkdir -p "$work/config/pipewire/pipewire.conf.d"
  echo "context.properties = { default.clock.rate = 44100 }" >"$work/config/pipewire/pipewire.conf.d/rate.conf"
  dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile >>"$work/pipewire.log" 2>&1 &
  server_pids="$!"
  for _ in $(seq 50); do [ -S "$work/bus" ] && break; sleep 0.1; done
  pipewire >>"$work/pipewire.log" 2>&1 &
  server_pids="$server_pids $!"
  wireplumber >>"$work/pipewire.log" 2>&1 &
  server_pids="$server_pids $!"
  pipewire-pulse >>"$work/pipewire.log" 2>&1 &
  server_pids="$server_pids $!"
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# silent_runs FILE: each run of 2 ms or more of exact zeros in raw 44.1 kHz
# stereo 16-bit PCM, as "start-second length-ms".
# The soundtrack decoded to $work/soundtrack.raw (16-bit stereo at 44.1 kHz),
# as the tests compare what a sink plays with it.
decode_soundtrack() {
  ffmpeg -v error -i "$1" -f s16le -ac 2 -ar 44100 "$work/soundtrack.raw" ||
    { echo "FAIL: the soundtrack did not decode"; exit 1; }
}

# A server of the test's own: pipewire (skipped, status 77, where PipeWire is
# not installed) or pulseaudio.
start_sound_server() {
  if [ "$1" = pipewire ]; then
    command -v pipewire >/dev/null || { echo "SKIP: PipeWire is not installed"; exit 77; }
    start_pipewire || { echo "FAIL: PipeWire did not start"; cat "$work/pipewire.log"; exit 1; }
  else
    start_pulse || { echo "FAIL: the PulseAudio daemon did not start"; cat "$work/pulse.log"; exit 1; }
  fi
}

silent_runs() {
  od -An -v -td2 -w4 "$1" | awk '
    function close_run() { if (run >= 88) printf "%.3f %.1f\n", (NR - 1 - run) / 44100, run / 44.1; run = 0 }
    $1 == 0 && $2 == 0 { run++; next }
    { close_run() }
    END { close_run() }'
}

load_sink() { pactl load-module module-null-sink sink_name="$1" rate=44100 channels=2; }

# Records what a sink plays, in the background, into $work/SINK.raw, asking
# the sink for 10 ms; RECORD_LATENCY set (empty: the server's default) instead.
record() {
  parec -d "$1.monitor" ${RECORD_LATENCY---latency-msec=10} --raw --format=s16le --rate=44100 --channels=2 >"$work/$1.raw" 2>/dev/null &
  recorder=$!
}

stop_recording() {
  kill "$recorder" 2>/dev/null
  wait "$recorder" 2>/dev/null
  recorder=""
}

# busy_loops N: N shell loops that keep a core each busy, as other programs would.
busy_loops() {
  for _ in $(seq "$1"); do
    sh -c 'while :; do :; done' &
    busy_pids="$busy_pids $!"
  done
}

stop_busy_loops() {
  for pid in $busy_pids; do kill "$pid" 2>/dev/null; done
  busy_pids=""
}

# Starts the demo under a virtual display, playing into the daemon, with
# the switches given.
launch_demo() {
  SDL_AUDIODRIVER=pulseaudio xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" "$program" "$@" >"$work/out" 2>"$work/err" &
  demo_pid=$!
}

# together_player SINK START [SWITCH...]: the demo as a together show that
# started at START (Unix seconds on the wall clock), its sound on SINK,
# without a window: its frames go to a receiver that keeps none. Its standard
# error is in $work/SINK.err; its process id is added to players.
together_player() {
  local sink=$1 start=$2 port
  shift 2
  port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 "$(dirname "${BASH_SOURCE[0]}")/heard_sync.py" frames "$port" /dev/null &
  sleep 0.5  # the receiver listens before the first frame comes
  PULSE_SINK=$sink SDL_AUDIODRIVER=pulseaudio "$program" --start-at "$start" --no-window --fps 30 \
    --panel "ddp://127.0.0.1:$port" "$@" >/dev/null 2>"$work/$sink.err" &
  players="$players $!"
}

# Ends the together players: each must end with status 0 on SIGTERM.
stop_players() {
  local pid
  for pid in $players; do
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" || fail "a player ended with status $?: $(cat "$work"/*.err)"
  done
  players=""
}

# Waits up to $2 seconds for a line matching $1 on the demo's standard error.
wait_for_err() {
  for _ in $(seq $(($2 * 10))); do
    grep -q "$1" "$work/err" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

lastKey=239.86  # where the script's last key starts: 10577952 sample frames

# Waits for "Exiting.." and leaves the moment it was written in `ended`, then
# waits for the demo to end and leaves its status in end_status.
await_exiting() {
  for _ in $(seq 6000); do
    grep -q "Exiting" "$work/out" 2>/dev/null && break
    sleep 0.05
  done
  ended=$(now)
  await_end "$demo_pid" 10 || echo "the demo did not end by itself"
  demo_pid=""
}

# check_end_time [FROM]: the script ended within a second of its last key
# after `started` (the moment FROM names, "Playing demo..." unless given), and
# the demo with status 0.
check_end_time() {
  local elapsed
  elapsed=$(awk -v t0="$started" -v t="$ended" 'BEGIN { printf "%.2f", t - t0 }')
  [ "$end_status" = 0 ] && pass "exit status 0" || fail "exit status $end_status"
  if between "$elapsed" "$(awk -v e="$lastKey" 'BEGIN { print e - 1 }')" "$(awk -v e="$lastKey" 'BEGIN { print e + 1 }')"; then
    pass "ends ${elapsed} s after ${1:-Playing demo...}"
  else
    fail "ends ${elapsed} s after ${1:-Playing demo...}, not ${lastKey} s"
  fi
}
