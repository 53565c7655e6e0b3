#!/usr/bin/env bash
# The libraries the Windows build links, built for 64-bit Windows with
# Debian's MinGW-w64 and static only: SDL2, libmpg123 and libspng from
# Debian's own source packages, at the versions the Linux build's -dev
# packages have, and zlib from libz-mingw-w64-dev. The sources come through
# `apt-get source` with a private apt configuration whose deb-src entries
# name the mirrors the host's apt sources already use.
#
# The result is cached: $GLOWTESSERA_WIN_CACHE/<key>, the key made of the
# versions, the compiler and this script. The prefix is printed on standard
# output; everything else goes to standard error.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${GLOWTESSERA_WIN_CACHE:-/var/cache/glowtessera-windows}
triple=x86_64-w64-mingw32
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
jobs=${JOBS:-$(nproc)}

say() { echo "windows-libs: $*" >&2; }
die() { say "FAIL: $*"; exit 1; }

# "source-package version" of the package that built the Linux -dev package,
# the host's own: another architecture's copy (an arm64 cross build's) would
# give a second line.
source_of() {
  dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1:$(dpkg --print-architecture)" 2>/dev/null ||
    die "$1 is not installed (sh tools/install-deps.sh windows)"
}

cache_key() {
  {
    source_of libsdl2-dev
    source_of libmpg123-dev
    source_of libspng-dev
    dpkg-query -W -f='${Version}\n' libz-mingw-w64-dev
    ${triple}-gcc-posix --version | head -n1
    cat "$0" "$toolchain"
  } | md5sum | cut -c1-12
}

# A private apt: deb-src for each mirror and suite the host uses; the host's
# own configuration is left as it is.
fetch_sources() {
  local apt=$work/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  bash "$repo/tools/apt-sources.sh" |
    while read -r uri suite; do
      echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main"
    done >"$apt/sources.list"
  [ -s "$apt/sources.list" ] || die "the host's apt sources name no mirror"
  local opts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" update >&2
  local package name version
  mkdir -p "$work/src"
  for package in libsdl2-dev libmpg123-dev libspng-dev; do
    read -r name version < <(source_of "$package")
    say "source $name $version"
    apt-get "${opts[@]}" source --print-uris "$name=$version" 2>/dev/null | grep "^'" >"$work/src/$name.uris" ||
      die "no source for $name $version on the host's mirrors"
    fetch_and_unpack "$work/src/$name.uris"
  done
}

# Each file of a source package, its checksum checked against the signed
# index; then unpacked with Debian's patches applied. A mirror may lack the
# upstream tarball's detached signature (.asc): that file is not needed here.
fetch_and_unpack() {
  local uri file hash dsc=""
  while read -r uri file _ hash; do
    uri=${uri//\'/}
    if ! (cd "$work/src" && /usr/lib/apt/apt-helper download-file "$uri" "$file" "$hash" >&2); then
      [[ $file == *.asc ]] || die "could not fetch $uri"
      say "no upstream signature $file on the mirror; the checksums still hold"
    fi
    if [[ $file == *.dsc ]]; then dsc=$file; fi
  done <"$1"
  (cd "$work/src" && dpkg-source --no-check -x "$dsc" >&2)
}

source_dir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n1; }

build_sdl2() {
  local src
  src=$(source_dir libsdl2)
  cmake -S "$src" -B "$work/build-sdl2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DGLOWTESSERA_WIN_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >&2
  cmake --build "$work/build-sdl2" -j "$jobs" >&2
  cmake --install "$work/build-sdl2" >&2
  cp "$src/LICENSE.txt" "$prefix/licences/SDL2.txt"
}

build_mpg123() {
  local src
  src=$(source_dir mpg123)
  mkdir -p "$work/build-mpg123"
  # No output modules: they would look for the host's sound libraries.
  (cd "$work/build-mpg123" &&
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/$triple/lib/pkgconfig" "$src/configure" --host=$triple \
      --prefix="$prefix" --enable-static --disable-shared --disable-modules --with-audio=dummy \
      --with-default-audio=dummy CC=${triple}-gcc-posix >&2 &&
    make -j "$jobs" >&2 && make install >&2)
  cp "$src/COPYING" "$prefix/licences/mpg123.txt"
}

build_spng() {
  local src
  src=$(source_dir libspng)
  cat >"$work/meson-cross.txt" <<CROSS
[binaries]
c = '${triple}-gcc-posix'
ar = '${triple}-gcc-ar-posix'
strip = '${triple}-strip'
pkg-config = 'pkg-config'
windres = '${triple}-windres'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
  PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/$triple/lib/pkgconfig" meson setup "$work/build-spng" "$src" \
    --cross-file "$work/meson-cross.txt" --prefix "$prefix" --libdir lib --buildtype release \
    -Ddefault_library=static -Dbuild_examples=false >&2
  meson install -C "$work/build-spng" >&2
  cp "$src/LICENSE" "$prefix/licences/libspng.txt"
}

# The licences of what the compiler itself links in: zlib, the MinGW-w64
# runtime with winpthreads, and GCC's runtime libraries.
copy_toolchain_licences() {
  cp /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/licences/zlib.txt"
  cp /usr/share/doc/mingw-w64-common/copyright "$prefix/licences/mingw-w64.txt"
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licences/gcc-runtime.txt"
}

main() {
  command -v ${triple}-g++-posix >/dev/null || die "no ${triple}-g++-posix (sh tools/install-deps.sh windows)"
  local key
  key=$(cache_key)
  prefix=$cache/$key
  if [ -f "$prefix/.complete" ]; then
    say "cached in $prefix"
    echo "$prefix"
    return
  fi
  mkdir -p "$cache"
  work=$(mktemp -d "$cache/build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$prefix/licences"
  fetch_sources
  # Each library once: a run stopped half-way keeps those already built.
  local library
  for library in sdl2 mpg123 spng; do
    [ -f "$prefix/.built-$library" ] || { "build_$library"; touch "$prefix/.built-$library"; }
  done
  copy_toolchain_licences
  touch "$prefix/.complete"
  say "built in $prefix"
  echo "$prefix"
}

main "$@"
