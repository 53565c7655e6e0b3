#!/usr/bin/env bash
# E1.31 and Art-Net against a receiver nobody here wrote: OLA's olad, run as
# its own user with a configuration made here (only its E1.31 and Art-Net
# plugins, on 127.0.0.1), inside a network namespace of its own whose
# loopback also carries E1.31 multicast. The capture sends bars 8 to 8 to
# 127.0.0.1, and for E1.31 also to the universes' groups; what olad holds
# afterwards in each universe must be the last frame, pixel for pixel.
# olad has one input port per plugin, so each universe is checked in a run of
# its own. Needs root (to start olad as the olad user); skipped otherwise.
set -u
source "$(dirname "$0")/../verdicts.sh"
capture=${1:?usage: ola.sh path/to/glowtessera-capture}
[ "$(id -u)" = 0 ] && id olad >/dev/null 2>&1 && command -v olad >/dev/null && command -v unshare >/dev/null ||
  { echo "skipped: needs root, olad and its user"; exit 77; }
if [ -z "${GLOWTESSERA_IN_NETNS:-}" ]; then
  GLOWTESSERA_IN_NETNS=1 exec unshare -n bash "$0" "$@"
fi
# olad wants one interface besides the loopback, and joins the E1.31 groups
# on it: a tap device nobody opens, in here only. The capture sends its
# multicast out of it (interface=), and the kernel hands olad a copy.
ip link set lo up && ip link set lo multicast on && ip route add 239.255.0.0/16 dev lo &&
  ip tuntap add dev olad0 mode tap && ip addr add 192.0.2.1/24 dev olad0 && ip link set olad0 up ||
  { fail "cannot set up the namespace's loopback for multicast"; verdict; exit; }
work=$(mktemp -d)
chmod 755 "$work"
olad_pid=""

cleanup() {
  [ -n "$olad_pid" ] && kill "$olad_pid" 2>/dev/null && wait "$olad_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Every other plugin off, so that olad touches no device.
conf="$work/ola"
mkdir "$conf"
for plugin in artnet dummy e131 espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc pathport renard \
  sandnet shownet spi stageprofi uartdmx usbdmx usbserial; do
  echo "enabled = false" >"$conf/ola-$plugin.conf"
done
printf 'enabled = true\nip = 127.0.0.1\ninput_ports = 1\noutput_ports = 0\nignore_preview = true\n' >"$conf/ola-e131.conf"
printf 'enabled = true\nip = 127.0.0.1\nuse_loopback = true\noutput_ports = 0\nnet = 0\nsubnet = 0\n' >"$conf/ola-artnet.conf"
chown -R olad "$conf"

http=$(free_port)
setpriv --reuid=olad --regid=nogroup --clear-groups --reset-env \
  olad -c "$conf" -p "$http" -r "$(free_port)" -i 127.0.0.1 --no-register-with-dns-sd --no-http-quit -l 2 \
  >"$work/olad.log" 2>&1 &
olad_pid=$!
api="http://127.0.0.1:$http"
for _ in $(seq 50); do curl -sf "$api/json/get_ports" >"$work/ports.json" 2>/dev/null && grep -q E1.31 "$work/ports.json" && break; sleep 0.2; done
grep -q E1.31 "$work/ports.json" && grep -q ArtNet "$work/ports.json" || { fail "olad did not start"; cat "$work/olad.log"; exit 1; }

# The input port of the plugin whose device name starts with $1.
input_port() {
  python3 -c 'import json, sys; print(next(p["id"] for p in json.load(open(sys.argv[1])) if p["device"].startswith(sys.argv[2]) and not p["is_output"]))' \
    "$work/ports.json" "$1"
}

# Universe $3's slots in olad after the capture sent to $1 ($2: olad's port);
# compared with payload bytes $4 to $4 + $5 of the last frame captured.
check_universe() {
  local url=$1 port=$2 universe=$3 from=$4 count=$5
  curl -sf -d "id=$universe&name=u$universe&add_ports=$port" "$api/new_universe" >/dev/null ||
    { fail "olad: cannot patch universe $universe"; return; }
  sleep 0.3
  "$capture" --bars 8:8 --raw "$work/r.raw" --panel "$url" || { fail "capture to $url"; return; }
  sleep 0.3
  curl -sf "$api/get_dmx?u=$universe" >"$work/dmx.json"
  if python3 - "$work/r.raw" "$work/dmx.json" "$from" "$count" <<'PY'; then
import json, sys
raw = open(sys.argv[1], "rb").read()[-1024:]
rgb = bytes(b for i in range(0, 1024, 4) for b in (raw[i + 2], raw[i + 1], raw[i]))
start, count = int(sys.argv[3]), int(sys.argv[4])
got = json.load(open(sys.argv[2]))["dmx"]
sys.exit(0 if bytes(got[:count]) == rgb[start:start + count] and any(got[:count]) else 1)
PY
    pass "olad: $url universe $universe holds payload bytes $from to $((from + count - 1)) of the last frame"
  else
    fail "olad: $url universe $universe differs from the last frame"
  fi
}

e131=$(input_port E1.31)
artnet=$(input_port ArtNet)
check_universe "e131://127.0.0.1/5" "$e131" 5 0 510
check_universe "e131://127.0.0.1/5" "$e131" 6 510 258
check_universe "e131://multicast/7?interface=192.0.2.1" "$e131" 7 0 510
check_universe "e131://multicast/7?interface=192.0.2.1&priority=150&sync=8" "$e131" 8 510 258
check_universe "artnet://127.0.0.1/3" "$artnet" 3 0 510
check_universe "artnet://127.0.0.1/3" "$artnet" 4 510 258

verdict
