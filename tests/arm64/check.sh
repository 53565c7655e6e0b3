#!/usr/bin/env bash
# make check-arm64-deb: the arm64 Debian package on a fresh minimal Debian 12
# arm64 root, its programs run by qemu-user on this amd64 host.
#   check.sh DEB NATIVE_CAPTURE NATIVE_VIEWER
#
#   1. lintian on the package (no errors), then
#      `apt-get install ./glowtessera_*_arm64.deb` in the root;
#   2. the installed `glowtessera --no-window --silent --panel
#      ddp://127.0.0.1:PORT` plays there, with no audio device at all (the
#      root shares the host's network), and the native
#      panel viewer receives its frames: they must be real pictures that
#      change, in the order the native capture makes them;
#   3. the installed `glowtessera-capture --raw -` gives, byte for byte, the
#      native capture's whole run at 60 and at 144 frames a second (the
#      SHA-256s of both are printed).
#
# The root is debootstrapped once (--arch=arm64 --variant=minbase, from the
# mirror the host's apt sources name) and cached as a tarball in
# GLOWTESSERA_ARM64_CACHE (default /var/cache/glowtessera-arm64) with the
# downloaded .deb files beside it, as check-fresh does with its amd64 root;
# every run unpacks a fresh copy. Every mount is undone on any exit;
# GLOWTESSERA_FRESH_KEEP=1 leaves the root for a look. Each step's time goes
# where GLOWTESSERA_TIMES names a file, or is printed as a table at the end.
# Runs as root on a Debian-like amd64 host only.
set -euo pipefail

suite=bookworm
cache=${GLOWTESSERA_ARM64_CACHE:-/var/cache/glowtessera-arm64}
keep=${GLOWTESSERA_FRESH_KEEP:-0}
debootstrap_options=--arch=arm64
repo=$(cd "$(dirname "$0")/../.." && pwd)
deb=${1:?usage: check.sh DEB NATIVE_CAPTURE NATIVE_VIEWER}
capture=${2:?}
viewer=${3:?}

# How the root plays the demo: with no audio device at all.
play_command="glowtessera --no-window --silent"
# Frames the viewer waits for, at the player's --fps.
panel_frames=90
panel_fps=30

say() { echo "check-arm64: $*" >&2; }
die() { say "FAIL: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || die "must run as root (it debootstraps and chroots)"
[ -f /etc/debian_version ] && command -v apt-get >/dev/null || die "needs a Debian-like host with apt"
[ -f "$deb" ] || die "no package $deb"
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
source "$repo/tests/fresh/roots.sh"
source "$repo/tests/e2e/frames.sh"

work=""
viewer_pid=""
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
  cleanup_roots
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

install_package() {
  cp "$deb" "$work/arm64/root/"
  in_root_wait arm64 "cd /root && apt-get update && apt-get install -y ./$(basename "$deb")" \
    DEBIAN_FRONTEND=noninteractive >"$work/install.log" 2>&1 ||
    { tail -n 30 "$work/install.log" >&2; die "apt-get install of $(basename "$deb") failed"; }
  [ "$(chroot "$work/arm64" dpkg-query -W -f='${Architecture}' glowtessera)" = arm64 ] ||
    die "the installed glowtessera is not the arm64 package"
}


# The process named NAME that runs inside the root, if any.
process_in_root() {
  local p
  for p in $(pgrep -x "$1"); do
    [ "$(readlink "/proc/$p/root")" = "$work/arm64" ] && echo "$p"
  done
  return 0
}

# The viewer on the host records $panel_frames frames from the player in the
# root; then the player gets SIGTERM and must end with status 0.
panel_run() {
  local port session status=0
  port=$(free_port)
  "$viewer" --protocol ddp --port "$port" --raw "$work/received.raw" --frames "$panel_frames" \
    2>"$work/viewer.log" &
  viewer_pid=$!
  in_root arm64 "exec $play_command --fps $panel_fps --panel ddp://127.0.0.1:$port" \
    >"$work/player.out" 2>"$work/player.err" &
  session=$!
  for _ in $(seq 1200); do
    kill -0 "$viewer_pid" 2>/dev/null && kill -0 "$session" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$viewer_pid" 2>/dev/null && { kill "$viewer_pid"; say "the viewer had no $panel_frames frames after 120 s"; }
  wait "$viewer_pid" || true
  viewer_pid=""
  local player
  player=$(process_in_root glowtessera)
  [ -n "$player" ] && kill -TERM "$player"
  wait "$session" || status=$?
  if [ -z "$player" ] || [ "$status" -ne 0 ] || ! grep -q "^Playing demo\.\.\.$" "$work/player.err" ||
    [ "$(tail -n1 "$work/player.out")" != "Exiting.." ]; then
    cat "$work/player.out" "$work/player.err" "$work/viewer.log" >&2
    die "the arm64 player did not play and end with status 0 (status $status)"
  fi
}

# The frames received must be $panel_frames real pictures that change, and
# each must look most like a frame the native capture makes at the same rate,
# at points in the music that only move forward. The player drops a frame
# when it is late to stay with the music, as emulation makes it often.
check_frames() {
  "$capture" --fps "$panel_fps" --bars 0:3 --raw "$work/native.raw" 2>/dev/null
  python3 - "$work/received.raw" "$work/native.raw" "$panel_frames" <<'PY' ||
import sys
frames = lambda data: [data[i:i + 1024] for i in range(0, len(data), 1024)]
got, want = frames(open(sys.argv[1], "rb").read()), frames(open(sys.argv[2], "rb").read())
wanted = int(sys.argv[3])
distance = lambda a, b: sum(abs(x - y) for x, y in zip(a, b))
places = [min(range(len(want)), key=lambda j: (distance(frame, want[j]), j)) for frame in got]
print("music positions of the frames received, in frames at the same rate:", places, file=sys.stderr)
lit = [f for f in got if any(f[i:i + 3] != b"\0\0\0" for i in range(0, 1024, 4))]
checks = {
    f"{wanted} frames of 1024 bytes": len(got) == wanted and all(len(f) == 1024 for f in got),
    "most of them lit": len(lit) >= wanted // 2,
    "changing": len(set(got)) >= wanted // 4,
    "in the music's order": all(b >= a for a, b in zip(places, places[1:])) and places[-1] > places[0],
}
for name, ok in checks.items():
    print(("ok: " if ok else "FAIL: ") + name, file=sys.stderr)
sys.exit(0 if all(checks.values()) else 1)
PY
    die "the frames received from the arm64 player are not the demo's"
  say "$panel_frames frames received from the arm64 player, in the music's order"
}

# The whole run at FPS from the root's capture tool against the native one.
check_capture_hash() {
  local fps=$1 native emulated
  native=$("$capture" --fps "$fps" --raw - 2>/dev/null | sha256sum | cut -d' ' -f1)
  emulated=$(in_root_wait arm64 "glowtessera-capture --fps $fps --raw - 2>/dev/null | sha256sum" | cut -d' ' -f1)
  [ "$emulated" = "$native" ] ||
    die "the arm64 capture at $fps fps gives SHA-256 $emulated, the native one $native"
  say "whole run at $fps fps: SHA-256 $emulated, on arm64 as natively"
}

main() {
  host_tools debootstrap:debootstrap qemu-aarch64-static:qemu-user-static update-binfmts:binfmt-support lintian:lintian
  sh "$repo/tools/arm64-binfmt.sh" || die "arm64 programs cannot run on this host"
  mkdir -p "$cache"
  work=$(mktemp -d /var/tmp/glowtessera-arm64.XXXXXX)
  times=${GLOWTESSERA_TIMES:-$work/times.tsv}
  timed "lintian on the arm64 package" lint_package "$deb"
  timed "arm64 root (debootstrap, cached afterwards)" pristine_root
  timed "unpack a fresh arm64 root" new_root arm64
  timed "apt-get install the arm64 package" install_package
  timed "arm64 glowtessera --no-window to the native panel viewer" panel_run
  check_frames
  timed "arm64 capture, whole run at 60 fps" check_capture_hash 60
  timed "arm64 capture, whole run at 144 fps" check_capture_hash 144
  say "passed"
  [ -n "${GLOWTESSERA_TIMES:-}" ] || sh "$repo/tools/timings-table.sh" "$times" >&2
}

main "$@"
