#!/usr/bin/env bash
# E1.31 by multicast, inside a network namespace of its own (only its
# loopback, with a route for 239.255.0.0/16): the capture sends a tiled
# 32 x 32 matrix, every universe to its own group and a sync to a group of
# its own; the viewer joins the groups and records the frames, which must be
# the captured ones byte for byte (the first may go by while the viewer joins
# the sync group), and hears that the stream ended. Needs root for the
# namespace; skipped otherwise.
set -u
source "$(dirname "$0")/../verdicts.sh"
capture=${1:?usage: panels_multicast.sh glowtessera-capture glowtessera-panel-view}
viewer=${2:?}
if [ -z "${GLOWTESSERA_IN_NETNS:-}" ]; then
  [ "$(id -u)" = 0 ] && command -v unshare >/dev/null && command -v ip >/dev/null ||
    { echo "skipped: needs root, unshare and ip"; exit 77; }
  GLOWTESSERA_IN_NETNS=1 exec unshare -n bash "$0" "$@"
fi
ip link set lo up && ip link set lo multicast on && ip route add 239.255.0.0/16 dev lo ||
  { fail "cannot set up the namespace's loopback for multicast"; verdict; exit; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
tiled="size=32&tiles=2x2&tile-map=serpentine&map=serpentine"
port=5568

"$viewer" --protocol e131 --multicast --universe 10 --wiring "$tiled" --raw "$work/v.raw" 2>"$work/v.log" &
viewer_pid=$!
sleep 0.3
"$capture" --bars 8:9 --raw "$work/r.raw" --panel "e131://multicast:$port/10?$tiled&sync=60&ttl=1" 2>"$work/c.err"
status=$?
sleep 0.3
kill -TERM "$viewer_pid"
wait "$viewer_pid"

python3 -c '
import sys
captured, shown = (open(p, "rb").read() for p in sys.argv[1:3])
sys.exit(0 if captured and shown in (captured, captured[1024:]) else 1)
' "$work/r.raw" "$work/v.raw" && [ "$status" = 0 ] &&
  pass "multicast with sync: $(($(stat -c %s "$work/v.raw") / 1024)) frames arrive as captured" ||
  { fail "multicast with sync: capture status $status"; cat "$work/c.err" "$work/v.log"; }
grep -q "e131 universe 10: the stream ended" "$work/v.log" && pass "multicast: the stream's end arrives" ||
  { fail "multicast: no stream end"; cat "$work/v.log"; }
grep -q "0 out of order, 0 other universe; 0 frames incomplete" "$work/v.log" && pass "multicast: nothing dropped" ||
  { fail "multicast: the viewer dropped packets"; cat "$work/v.log"; }

verdict
