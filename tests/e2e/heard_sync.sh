#!/usr/bin/env bash
# heard_sync.sh PROGRAM SOUNDTRACK.mp3 pulseaudio|pipewire: the picture in step
# with the music that is heard, measured from outside. The real program plays
# into a sound server of the test's own (a PulseAudio daemon, or PipeWire
# serving PulseAudio clients through pipewire-pulse) with one null sink, and
# sends its frames to a ddp panel on loopback; the sink's monitor is recorded
# and found in the decoded soundtrack. At every beat flash that arrives, the
# picture's lead on what the sink played then (heard_sync.py) must have a
# median within 40 ms, with the window (under a virtual display) and without:
# twice the 20 ms the program keeps to when the machine is quiet, so that a
# busy machine's slow run does not fail it, while a latency taken wrongly
# (200 ms on PipeWire before) still does.
# The two run at once, each into a sink of its own. SDL_AUDIODRIVER as the
# caller sets it (unset: SDL's own choice). Each plays RUN_SECONDS (default
# 40) of the demo from its start (beat flashes begin 15 s in); about a minute.
set -u
program=${1:?usage: heard_sync.sh path/to/glowtessera path/to/soundtrack.mp3 pulseaudio|pipewire}
soundtrack=${2:?usage: heard_sync.sh path/to/glowtessera path/to/soundtrack.mp3 pulseaudio|pipewire}
server=${3:?usage: heard_sync.sh path/to/glowtessera path/to/soundtrack.mp3 pulseaudio|pipewire}
seconds=${RUN_SECONDS:-40}
here=$(dirname "$0")
source "$here/pulse.sh"

decode_soundtrack "$soundtrack"
start_sound_server "$server"
pactl info | grep '^Server Name'
# Both runs at once, each on a sink of its own (PULSE_SINK: the default for
# its streams); each sink's monitor is recorded from before its demo starts.
for sink in window no-window window-first no-window-first; do
  load_sink "$sink" >/dev/null || { echo "FAIL: no null sink"; exit 1; }
done
pactl set-default-sink window

# With MOVE_AT set, each demo starts on a sink of its own that is not
# recorded, and its stream is moved to the recorded one MOVE_AT seconds after
# it starts (before bar 8, at 14.8 s): the picture must follow the move.
sink_for() { if [ -n "${MOVE_AT:-}" ]; then echo "$1-first"; else echo "$1"; fi; }
move_later() {
  local from=$1-first to=$1 sink_index
  sleep "$MOVE_AT"
  sink_index=$(pactl list short sinks | awk -v n="$from" '$2 == n { print $1 }')
  pactl list short sink-inputs | awk -v s="$sink_index" '$2 == s { print $1 }' | while read -r input; do
    pactl move-sink-input "$input" "$to" || echo "the stream on $from was not moved to $to" >&2
  done
}

# start NAME COMMAND...: the frames NAME's demo sends, and what its sink plays.
start() {
  local name=$1 port
  shift
  port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 "$here/heard_sync.py" frames "$port" "$work/$name.frames" &
  receivers="$receivers $!"
  mkfifo "$work/$name.fifo"
  python3 "$here/heard_sync.py" record "$work/$name" <"$work/$name.fifo" &
  parec -d "$name.monitor" --latency-msec=10 --raw --format=s16le --rate=44100 --channels=2 >"$work/$name.fifo" 2>/dev/null &
  recorders="$recorders $!"
  sleep 2.5  # the sink and its recorder settle first
  PULSE_SINK=$(sink_for "$name") "$@" --panel "ddp://127.0.0.1:$port" >"$work/$name.out" 2>"$work/$name.err" &
  demos="$demos $!"
  if [ -n "${MOVE_AT:-}" ]; then move_later "$name" & fi
}

# judge NAME: the median lead of NAME's picture on its sound, within 40 ms;
# a failure shows every beat's lead too.
judge() {
  local name=$1 fps started leads result median
  started=$(cat "$work/$name.started")
  fps=$(sed -n 's/^Refresh rate is \([0-9]*\)Hz$/\1/p' "$work/$name.out")
  leads=$(python3 "$here/heard_sync.py" compare "$work/$name.frames" "$work/$name" "$work/soundtrack.raw" \
    "${fps:-60}" "$started" 2>&1)
  result=$(echo "$leads" | tail -n1)
  median=$(echo "$result" | sed -n 's/^median \(-*[0-9.]*\) ms.*/\1/p')
  if [ -n "$median" ] && between "$median" -40 40; then
    pass "$name on $server: the picture leads the sound by $result"
  else
    fail "$name on $server: the picture leads the sound by $result (each beat: $(echo "$leads" | head -n -1 | tr '\n' ' '))"
  fi
}

# Notes the monotonic time at which NAME's demo says it plays.
await_playing() {
  for _ in $(seq 300); do
    if grep -q "Playing demo" "$work/$1.err" 2>/dev/null; then
      python3 "$here/heard_sync.py" now >"$work/$1.started"
      return 0
    fi
    sleep 0.1
  done
  fail "$1: the demo did not start: $(cat "$work/$1.err")"
}

receivers="" recorders="" demos=""
start window xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" "$program"
await_playing window
start no-window "$program" --no-window --fps 60
await_playing no-window
sleep "$seconds"
for pid in $demos; do
  pkill -P "$pid"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
for pid in $recorders; do kill "$pid" 2>/dev/null; done
for pid in $receivers; do wait "$pid"; done
judge window
judge no-window
verdict
