#!/usr/bin/env bash
# A panel through a network that comes late, goes away and comes back: the
# demo without a window sends DDP to panel.test from a network namespace of
# its own, over a veth pair to the panel viewer in a second one. A name
# server that does not answer must not slow the frame loop. The name is
# unknown at first and then added to a hosts file of the test's own; the link
# goes down and up; our address goes and the same one comes back; it goes and
# another comes; the viewer ends and starts again; then by E1.31 multicast,
# the interface's address comes late and the link goes down and up. Each time
# the demo must play on, say one line when the panel is lost and one when it
# is back, and the frames arrive again within about a second of the return. Name
# lookups stay inside: a private hosts file, nsswitch.conf and resolv.conf,
# no route out. Needs root for the namespaces; skipped otherwise.
set -u
source "$(dirname "$0")/../verdicts.sh"
program=${1:?usage: panels_network.sh glowtessera glowtessera-panel-view}
viewer=${2:?}
if [ -z "${GLOWTESSERA_IN_NETNS:-}" ]; then
  [ "$(id -u)" = 0 ] && command -v unshare >/dev/null && command -v nsenter >/dev/null && command -v ip >/dev/null ||
    { echo "skipped: needs root, unshare, nsenter and ip"; exit 77; }
  GLOWTESSERA_IN_NETNS=1 exec unshare -n -m bash "$0" "$@"
fi

work=$(mktemp -d)
peer=""
pids=()
cleanup() {
  for pid in "${pids[@]}" $peer; do { kill -KILL "$pid" && wait "$pid"; } 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"

# Name lookups from here read only these files (this mount namespace's own);
# they are rewritten in place, as the bind mounts follow the file.
printf '127.0.0.1 localhost\n' >"$work/hosts"
printf 'hosts: files dns\n' >"$work/nsswitch.conf"
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$work/resolv.conf"
for file in hosts nsswitch.conf resolv.conf; do
  mount --bind "$work/$file" "/etc/$file" || { fail "cannot mount a private /etc/$file"; verdict; exit; }
done

# The viewer's namespace, held by a sleep; 10.200.0.1 here, 10.200.0.2 there.
unshare -n sleep 300 &
peer=$!
sleep 0.2
there() { nsenter -t "$peer" -n "$@"; }
ip link set lo up && ip link add veth-demo type veth peer name veth-panel netns "$peer" &&
  ip addr add 10.200.0.1/24 dev veth-demo && ip link set veth-demo up &&
  there ip link set lo up && there ip addr add 10.200.0.2/24 dev veth-panel && there ip link set veth-panel up ||
  { fail "cannot set up the namespaces"; verdict; exit; }

viewer_pid=""
raw=""
# start_viewer N [OPTIONS]: records into v$N.raw, DDP unless OPTIONS say otherwise.
start_viewer() {
  raw="$work/v$1.raw"
  shift
  [ $# = 0 ] && set -- --protocol ddp
  : >"$raw"
  nsenter -t "$peer" -n "$viewer" --listen 10.200.0.2 --raw "$raw" "$@" 2>"$raw.log" &
  viewer_pid=$!
  pids+=("$viewer_pid")
}
frames() { echo $(($(stat -c %s "$raw") / 1024)); }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Milliseconds until a frame more than now arrives, given up after $1.
ms_to_next_frame() {
  local before start
  before=$(frames)
  start=$(now_ms)
  while [ "$(frames)" -le "$before" ] && [ $(($(now_ms) - start)) -lt "$1" ]; do sleep 0.02; done
  echo $(($(now_ms) - start))
}

# check_event NAME CUT RESTORE [MS]: cuts the way with CUT for 1.5 s, during
# which no frame may arrive, restores it, and wants frames within MS (about a
# second: a failed send is tried again at most once a second, then the next
# frame and the link's own settling; 1.2 s as for a lookup's return) and the
# line that the panel is back.
check_event() {
  local name=$1 cut=$2 restore=$3 limit=${4:-1200} lines before took
  lines=$(wc -l <"$work/err")
  eval "$cut"
  sleep 0.3
  before=$(frames)
  sleep 1.2
  [ "$(frames)" -le $((before + 1)) ] || fail "$name: frames kept arriving while cut"
  eval "$restore"
  took=$(ms_to_next_frame 3000)
  [ "$took" -le "$limit" ] && pass "$name: frames again ${took} ms after the return" ||
    fail "$name: frames again only ${took} ms after the return"
  for _ in $(seq 40); do [ "$(tail -n1 "$work/err")" = "$who: sending again" ] && break; sleep 0.1; done
  sed -n "$((lines + 1)),\$p" "$work/err" >"$work/event"
  if [ "$(wc -l <"$work/event")" = 2 ] && grep -q "keeps trying$" "$work/event" &&
    [ "$(tail -n1 "$work/event")" = "$who: sending again" ]; then
    pass "$name: one line lost ($(head -n1 "$work/event" | sed "s|^$who: ||")), one line back"
  else
    fail "$name: the demo said:"; cat "$work/event"
  fi
  kill -0 "$demo_pid" 2>/dev/null || fail "$name: the demo ended"
}

# start_demo URL...: the demo sending to each URL, once it plays; lines about
# the first are checked.
start_demo() {
  who="glowtessera: panel $1"
  local panels=()
  for url in "$@"; do panels+=(--panel "$url"); done
  SDL_AUDIODRIVER=dummy "$program" --no-window --fps 30 "${panels[@]}" >"$work/out" 2>"$work/err" &
  demo_pid=$!
  pids+=("$demo_pid")
  for _ in $(seq 100); do grep -q "Playing demo" "$work/err" && break; sleep 0.1; done
}

# check_start NAME LINE RESTORE BACK: the demo began with one line matching
# LINE and plays on sending nothing; after RESTORE frames come within about a
# second (the next try, once a second), and the line BACK.
check_start() {
  local name=$1 line=$2 restore=$3 back=$4 took
  sleep 2
  kill -0 "$demo_pid" 2>/dev/null && [ "$(frames)" = 0 ] && [ "$(grep -vcx "Playing demo..." "$work/err")" = 1 ] &&
    grep -q "^$who: $line\$" "$work/err" && pass "$name: one line, and the demo plays on" ||
    { fail "$name:"; cat "$work/err"; }
  eval "$restore"
  took=$(ms_to_next_frame 3000)
  [ "$took" -le 1200 ] && pass "$name: frames ${took} ms after the return" ||
    fail "$name: frames only ${took} ms after the return"
  for _ in $(seq 40); do [ "$(tail -n1 "$work/err")" = "$who: $back" ] && break; sleep 0.1; done
  [ "$(wc -l <"$work/err")" = 3 ] && [ "$(tail -n1 "$work/err")" = "$who: $back" ] && pass "$name: one line back" ||
    { fail "$name:"; cat "$work/err"; }
}

stop_demo() {
  kill -TERM "$demo_pid"
  await_end "$demo_pid" 5
  local status=$end_status
  [ "$status" = 0 ] && [ "$(tail -n1 "$work/out")" = "Exiting.." ] && pass "$1: SIGTERM ends the demo with status 0" ||
    fail "$1: the demo ended with status $status"
}

# A name server that does not answer (an address nobody has, beyond the
# veth): while the lookup waits on it, the frame loop must not, and the other
# panel gets its frames at the full rate; SIGTERM ends the demo at once.
printf 'nameserver 10.200.0.9\noptions timeout:5 attempts:1\n' >"$work/resolv.conf"
start_viewer 0
start_demo ddp://slow.test ddp://10.200.0.2
before=$(frames)
sleep 2
got=$(($(frames) - before))
[ "$got" -ge 45 ] && ! grep -q slow.test "$work/err" &&
  pass "a silent name server: $got frames in 2 s at 30 fps to the other panel while the lookup waits" ||
  { fail "a silent name server: $got frames in 2 s at 30 fps"; cat "$work/err"; }
stop_demo "a silent name server"
kill -TERM "$viewer_pid"
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$work/resolv.conf"

start_viewer 1
start_demo ddp://panel.test
check_start "an unknown host" 'cannot resolve "panel.test": .*; the demo goes on and looks it up again every second' \
  'echo "10.200.0.2 panel.test" >>"$work/hosts"' 'found "panel.test" at 10.200.0.2'
check_event "link down and up" "ip link set veth-demo down" "ip link set veth-demo up"
check_event "our address removed and added" "ip addr del 10.200.0.1/24 dev veth-demo" \
  "ip addr add 10.200.0.1/24 dev veth-demo"
check_event "our address removed and another added" "ip addr del 10.200.0.1/24 dev veth-demo" \
  "ip addr add 10.200.0.3/24 dev veth-demo" 1200
check_event "the receiver gone and back" "kill -TERM \$viewer_pid; wait \$viewer_pid" "start_viewer 2"
stop_demo unicast

# E1.31 multicast from the interface of 10.200.0.1, which is not there yet.
ip addr del 10.200.0.3/24 dev veth-demo
start_viewer 3 --protocol e131 --multicast
start_demo "e131://multicast/1?interface=10.200.0.1"
check_start "multicast from an address not there yet" \
  'cannot send multicast from 10.200.0.1: .*; the demo goes on and keeps trying' \
  "ip addr add 10.200.0.1/24 dev veth-demo" "sending again"
check_event "multicast: link down and up" "ip link set veth-demo down" "ip link set veth-demo up"
stop_demo multicast
verdict
