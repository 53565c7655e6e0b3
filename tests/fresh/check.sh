#!/usr/bin/env bash
# make check-fresh: the README's two commands, run as a new user would on a
# fresh minimal Debian 12 root, and the Debian package installed on another.
#
#   1. the run command, with the display of a host Xvfb and SDL's disk audio:
#      it must print "Playing demo...", and end on SIGTERM with "Exiting.."
#      and status 0; the capture tool must be built too;
#   2. `make deb` in that root, Debian's lintian on the package (no errors),
#      then `apt-get install ./glowtessera_*.deb` on a second fresh root, and
#      `glowtessera` started from the PATH the same way;
#   3. the test command, which must pass; its output is shown as it runs.
#
# GLOWTESSERA_FRESH_EXPORT=DIR copies the native capture tool and panel
# viewer that the root built into DIR, for checks the root cannot run (the
# Windows release under Wine). Each step's time is recorded as tools/timed.sh
# does, the test command's own steps with it: in GLOWTESSERA_TIMES where that
# is set, otherwise printed as a table at the end.
#
# The pristine root (debootstrap --variant=minbase, from the mirror the host's
# own apt sources name) is cached as a tarball, and downloaded .deb files in a
# directory beside it; every run unpacks fresh copies. Runs as root on a
# Debian-like host only.
set -euo pipefail

suite=bookworm
cache=${GLOWTESSERA_FRESH_CACHE:-/var/cache/glowtessera-fresh}
keep=${GLOWTESSERA_FRESH_KEEP:-0}   # 1: leave the roots in place for a look
export_dir=${GLOWTESSERA_FRESH_EXPORT:-}
repo=$(cd "$(dirname "$0")/../.." && pwd)

say() { echo "check-fresh: $*" >&2; }
die() { say "FAIL: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || die "must run as root (it debootstraps and chroots)"
[ -f /etc/debian_version ] && command -v apt-get >/dev/null || die "needs a Debian-like host with apt"
source "$repo/tests/fresh/roots.sh"

# The commands of the sh block under "## Run it" in the README: the run
# command, then the test command, without their comments.
readme_commands() {
  awk '/^## Run it$/ { section = 1 } section && /^```sh$/ { inside = 1; next } inside && /^```$/ { exit } inside' \
    "$repo/README.md" |
    sed 's/[[:space:]]*#.*$//' | grep -v '^[[:space:]]*$'
}

xvfb_pid=""
work=""
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  cleanup_roots
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start_host_display() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || die "the host's Xvfb did not start"
  display=":$(head -n1 "$work/display")"
}

# Runs COMMAND in ROOT with the host's display until the demo plays, then
# sends it SIGTERM: it must say "Exiting.." and the command end with status 0.
play_and_stop() {
  local name=$1 command=$2 root="$work/$1" log="$work/$1.log" pid demo="" status=0
  mkdir -p "$root/tmp/.X11-unix"
  mnt --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  in_root "$name" "$command" DISPLAY="$display" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    >"$log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null && ! grep -q "^Playing demo\.\.\.$" "$log"; do sleep 1; done
  if grep -q "^Playing demo\.\.\.$" "$log"; then
    sleep 2
    for p in $(pgrep -x glowtessera); do
      [ "$(readlink "/proc/$p/root")" = "$root" ] && demo=$p
    done
    [ -n "$demo" ] && kill -TERM "$demo"
  fi
  wait "$pid" || status=$?
  umount "$root/tmp/.X11-unix" && mounts=("${mounts[@]:0:${#mounts[@]}-1}")
  if [ "$status" -ne 0 ] || [ -z "$demo" ] || ! grep -q "^Exiting\.\.$" "$log"; then
    cat "$log" >&2
    die "$name: '$command' did not play and stop cleanly (status $status)"
  fi
  say "$name: played, and stopped on SIGTERM with 'Exiting..' and status 0"
}

run_command_step() {
  play_and_stop src "cd /root/glowtessera && $run_command"
  [ -x "$work/src/root/glowtessera/build/glowtessera-capture" ] ||
    die "the run command did not build glowtessera-capture"
}

package_step() {
  in_root_wait src "cd /root/glowtessera && make deb" >"$work/deb.log" 2>&1 ||
    { cat "$work/deb.log" >&2; die "make deb failed"; }
  local debs=("$work"/src/root/glowtessera/build/glowtessera_*.deb)
  [ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || die "make deb made no single glowtessera_*.deb"
  lint_package "${debs[0]}"
  new_root deb
  cp "${debs[0]}" "$work/deb/root/"
  play_and_stop deb "cd /root && apt-get update >/dev/null && apt-get install -y ./$(basename "${debs[0]}") && glowtessera"
  # Everything the package brings is for running it: no compiler, no headers.
  local extra
  extra=$(chroot "$work/deb" dpkg-query -W -f='${Package}\n' | grep -E -- '-dev$|^cmake$|^gcc$|^g\+\+$|^ffmpeg$' || true)
  [ -z "$extra" ] || die "the package pulled in build or test packages: $extra"
  local f
  for f in usr/share/applications/glowtessera.desktop usr/share/icons/hicolor/128x128/apps/glowtessera.png \
    usr/lib/systemd/system/glowtessera.service etc/glowtessera/glowtessera.conf; do
    [ -e "$work/deb/$f" ] || die "the package did not install /$f"
  done
  for f in glowtessera glowtessera-capture glowtessera-panel-view; do
    [ -x "$work/deb/usr/games/$f" ] && [ -e "$work/deb/usr/share/man/man6/$f.6.gz" ] ||
      die "the package did not install $f and its manual page"
  done
}

export_natives() {
  [ -n "$export_dir" ] || return 0
  mkdir -p "$export_dir"
  cp "$work/src/root/glowtessera/build/glowtessera-capture" \
    "$work/src/root/glowtessera/build/glowtessera-panel-view" "$export_dir/"
}

# The test command's output goes to standard output as it runs, so that a
# failure in the root reads as one on the host would; its steps' times join ours.
test_command_step() {
  local status=0
  in_root_wait src "cd /root/glowtessera && $test_command" \
    GLOWTESSERA_TIMES=/root/times.tsv GLOWTESSERA_TIMES_PREFIX="${GLOWTESSERA_TIMES_PREFIX:-}test command › " \
    > >(tee "$work/test.log") 2>&1 || status=$?
  [ -f "$work/src/root/times.tsv" ] && cat "$work/src/root/times.tsv" >>"$times"
  [ "$status" -eq 0 ] || die "the test command failed with status $status (its output is above)"
}

main() {
  host_tools debootstrap:debootstrap Xvfb:xvfb git:git lintian:lintian
  mapfile -t commands < <(readme_commands)
  [ "${#commands[@]}" -eq 2 ] || die "the README's sh block should hold exactly two commands"
  run_command=${commands[0]}
  test_command=${commands[1]}
  mkdir -p "$cache"
  work=$(mktemp -d /var/tmp/glowtessera-fresh.XXXXXX)
  times=${GLOWTESSERA_TIMES:-$work/times.tsv}
  start_host_display
  timed "pristine root (debootstrap, cached afterwards)" pristine_root
  timed "unpack a fresh root" new_root src
  mkdir "$work/src/root/glowtessera"
  git -C "$repo" archive HEAD | tar -x -C "$work/src/root/glowtessera"
  say "run command: $run_command"
  timed "run command" run_command_step
  timed "make deb, and the package installed and started on a second root" package_step
  export_natives
  kill "$xvfb_pid" 2>/dev/null; xvfb_pid=""
  say "test command: $test_command"
  timed "test command" test_command_step
  say "passed"
  [ -n "${GLOWTESSERA_TIMES:-}" ] || sh "$repo/tools/timings-table.sh" "$times" >&2
}

main "$@"
