#!/bin/sh
# Installs the Debian packages glowtessera needs: "build" for the demo, "deb"
# for making its Debian package, "arm64" for cross-building the package for
# 64-bit ARM (a Raspberry Pi) and running its programs under emulation, "web"
# for the web page, "windows" for the Windows release (cross-built, checked
# under Wine), "test" for the generators and the whole test suite. As root it
# runs apt-get; otherwise it prints the exact command to run and stops.
set -e

build_packages="build-essential cmake pkg-config libsdl2-dev libx11-dev libpulse-dev libsystemd-dev libspng-dev libmpg123-dev libgl1-mesa-dri"
deb_packages="$build_packages file"
# The cross compilers, the build set's libraries for arm64 beside the host's
# own (Debian's multiarch), GoogleTest for make check-arm64, and the emulator.
arm64_packages="cmake pkg-config file crossbuild-essential-arm64 qemu-user-static binfmt-support
  libsdl2-dev:arm64 libx11-dev:arm64 libpulse-dev:arm64 libsystemd-dev:arm64 libspng-dev:arm64 libmpg123-dev:arm64
  libgtest-dev:arm64"
web_packages="$build_packages emscripten nodejs python3"
windows_packages="$build_packages g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev meson ninja-build wine wine64 xvfb xauth xdotool imagemagick"
test_packages="$build_packages emscripten nodejs npm python3 chromium libgtest-dev libstk-dev libmp3lame-dev libebur128-dev xvfb xauth xdotool jwm imagemagick ffmpeg clang libclang-rt-14-dev time ola iproute2 curl pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon faketime sox graphviz systemd man-db"

case "${1:-build}" in
  build) wanted=$build_packages ;;
  deb) wanted=$deb_packages ;;
  arm64) wanted=$arm64_packages ;;
  web) wanted=$web_packages ;;
  windows) wanted=$windows_packages ;;
  test) wanted=$test_packages ;;
  *) echo "usage: $0 build|deb|arm64|web|windows|test" >&2; exit 2 ;;
esac

# A name without :arch means the host's own architecture (or none, for
# "all"): another architecture's copy beside it does not count.
native=$(dpkg --print-architecture)
missing=""
for pkg in $wanted; do
  # A node from elsewhere brings its own npm, which Debian's npm package conflicts with.
  [ "$pkg" = npm ] && command -v npm >/dev/null 2>&1 && continue
  case $pkg in
    *:*) arch=${pkg#*:} ;;
    *) arch=$native ;;
  esac
  if ! dpkg-query -W -f='${Status} ${Architecture}\n' "${pkg%%:*}" 2>/dev/null |
    grep -Eqx "install ok installed ($arch|all)"; then
    missing="$missing $pkg"
  fi
done
[ -z "$missing" ] && exit 0

# A package of another architecture (name:arch) needs dpkg to know that
# architecture first.
new_architectures=""
for pkg in $missing; do
  case $pkg in
    *:*) arch=${pkg#*:} ;;
    *) continue ;;
  esac
  dpkg --print-foreign-architectures | grep -qx "$arch" && continue
  case " $new_architectures " in
    *" $arch "*) ;;
    *) new_architectures="$new_architectures $arch" ;;
  esac
done

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  for arch in $new_architectures; do dpkg --add-architecture "$arch"; done
  apt-get update
  apt-get install -y --no-install-recommends $missing
else
  echo "glowtessera needs these packages; install them with:" >&2
  for arch in $new_architectures; do echo "  sudo dpkg --add-architecture $arch" >&2; done
  [ -z "$new_architectures" ] || echo "  sudo apt-get update" >&2
  echo "  sudo apt-get install$missing" >&2
  exit 1
fi
