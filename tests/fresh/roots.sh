# Sourced by the checks that run in minimal Debian 12 roots (check.sh here,
# tests/arm64/check.sh): the pristine root, debootstrapped once from the
# mirror the host's own apt sources name and cached as a tarball, fresh
# copies of it with the kernel-side mounts a program needs, commands run in
# them, every mount undone on every way out, and lintian on the packages
# they install.
#
# The sourcing script sets suite, cache, keep (1: leave the roots in place),
# repo, work (the folder under which the roots are unpacked) and times (the
# file where timed records), defines say and die, and calls cleanup_roots
# from its EXIT trap.
# debootstrap_options may add to debootstrap's command line (--arch=arm64).

debootstrap_options=${debootstrap_options:-}

# timed LABEL FUNCTION...: as tools/timed.sh, for the script's own steps.
timed() {
  local label=$1 start seconds
  shift
  start=$(date +%s)
  "$@"
  seconds=$(($(date +%s) - start))
  printf '%s\t%s\n' "${GLOWTESSERA_TIMES_PREFIX:-}$label" "$seconds" >>"$times"
  say "$label done in $seconds s"
}

# host_tools COMMAND:PACKAGE...: installs the package of each command the
# host lacks.
host_tools() {
  local pair missing=""
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null || missing="$missing ${pair#*:}"
  done
  [ -z "$missing" ] && return
  say "installing$missing on the host"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends $missing >/dev/null ||
    { apt-get update >/dev/null && apt-get install -y --no-install-recommends $missing >/dev/null; }
}

# The first URI that the host's apt sources give for $suite.
host_mirror() {
  bash "$repo/tools/apt-sources.sh" | awk -v suite="$suite" '$2 == suite { print $1; exit }'
}

node_ca=""
[ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r "$NODE_EXTRA_CA_CERTS" ] && node_ca=$NODE_EXTRA_CA_CERTS

# Mounts are undone in reverse order on every way out.
mounts=()
mnt() {
  mount "$@"
  mounts+=("${!#}")
}
unmount_all() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || say "could not unmount ${mounts[i]}"
  done
  mounts=()
}
# Processes still running inside a root (after a failure or Ctrl-C) would keep
# its mounts busy.
stop_processes_in() {
  local root=$1 pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null
  done
  return 0
}
cleanup_roots() {
  if [ -n "$work" ]; then
    for root in "$work"/*/; do stop_processes_in "${root%/}"; done
    sleep 0.2
  fi
  unmount_all
  if [ -n "$work" ]; then
    if grep -q " $work/" /proc/mounts; then
      say "mounts remain under $work; not removing it"
    elif [ "$keep" = 1 ]; then
      say "roots kept in $work"
    else
      rm -rf --one-file-system "$work"
    fi
  fi
}

# Leaves the pristine root's tarball in $tarball, debootstrapping it first
# if the cache has none for this mirror and these options.
pristine_root() {
  mirror=$(host_mirror | sed -n 1p)
  [ -n "$mirror" ] || die "no '$suite' source in the host's apt sources"
  local key=$mirror
  [ -z "$debootstrap_options" ] || key="$mirror $debootstrap_options"
  tarball="$cache/$suite-minbase-$(echo "$key" | md5sum | cut -c1-8).tar"
  [ -f "$tarball" ] && return
  say "debootstrap $suite $debootstrap_options from $mirror into $tarball"
  local tmp="$work/debootstrap"
  # shellcheck disable=SC2086 # the options are words
  debootstrap --variant=minbase $debootstrap_options "$suite" "$tmp" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log" >&2; die "debootstrap failed"; }
  rm -rf "$tmp/var/cache/apt/archives/"*.deb
  tar --numeric-owner -C "$tmp" -cpf "$tarball.part" .
  mv "$tarball.part" "$tarball"
  rm -rf --one-file-system "$tmp"
}

# A fresh copy of the pristine root with the kernel-side mounts a build and
# its tests need: /proc, /sys, a small /dev with its own /dev/pts and a tmpfs
# /dev/shm, and the host's download cache as apt's archive directory.
new_root() {
  local root="$work/$1" dev n
  mkdir -p "$root"
  tar --numeric-owner -C "$root" -xpf "$tarball"
  # The root is a mount of its own, private, as an installed system's is: a
  # mount namespace made inside it can then keep its mounts to itself, and
  # none of the root's mounts reach the host's.
  mnt --bind "$root" "$root"
  mount --make-private "$root"
  # An installed system has the hosts file its installer writes; debootstrap
  # leaves none.
  printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
  # The root reaches the network as the host does: the host's resolver, and
  # the extra certificates Node is told to trust where a TLS-inspecting proxy
  # stands between the host and the npm registry.
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # dpkg's fsyncs and apt's translated package descriptions cost minutes and
  # prove nothing in a root thrown away afterwards.
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/throw-away-root"
  echo 'Acquire::Languages "none";' >"$root/etc/apt/apt.conf.d/99throw-away-root"
  if [ -n "$node_ca" ]; then
    mkdir -p "$root/etc/ssl"
    cp "$node_ca" "$root/etc/ssl/host-node-ca.pem"
  fi
  mnt -t proc proc "$root/proc"
  mnt -t sysfs -o ro sysfs "$root/sys"
  dev="$root/dev"
  mnt -t tmpfs -o mode=755,nosuid tmpfs "$dev"
  mkdir "$dev/net"  # net/tun: the olad test makes a tap device in a network namespace of its own
  for n in null zero full random urandom tty net/tun; do
    touch "$dev/$n"
    mnt --bind "/dev/$n" "$dev/$n"
  done
  mkdir "$dev/pts" "$dev/shm"
  mnt -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$dev/pts"
  mnt -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$dev/shm"
  ln -s pts/ptmx "$dev/ptmx"
  ln -s /proc/self/fd "$dev/fd"
  ln -s /proc/self/fd/0 "$dev/stdin"
  ln -s /proc/self/fd/1 "$dev/stdout"
  ln -s /proc/self/fd/2 "$dev/stderr"
  mkdir -p "$cache/archives/partial"
  mnt --bind "$cache/archives" "$root/var/cache/apt/archives"
}

# Runs a shell command in a root as a fresh login would, plus extra VAR=value;
# the PATH is an ordinary user's, which holds the games folders.
# Long commands run through in_root_wait: bash acts on a signal only once the
# foreground command ends, but at once while it waits for a background one.
in_root_wait() {
  in_root "$@" &
  wait $!
}
in_root() {
  local root="$work/$1" command=$2
  shift 2
  [ -n "$node_ca" ] && set -- NODE_EXTRA_CA_CERTS=/etc/ssl/host-node-ca.pem "$@"
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/local/games:/usr/games "$@" \
    /bin/sh -c "$command"
}

# Debian's own checker on the package: no errors; the warnings it still gives
# are printed (docs/installing.md says why each is left).
lint_package() {
  local report status=0
  report=$(lintian --fail-on error --tag-display-limit 0 "$1" 2>&1) || status=$?
  [ -z "$report" ] || printf '%s\n' "$report" >&2
  [ "$status" -eq 0 ] || die "lintian found errors in $(basename "$1")"
  say "lintian: no errors in $(basename "$1")"
}
