#!/usr/bin/env bash
# The systemd unit the package ships, checked offline: systemd-analyze verify
# finds nothing to say (with ExecStart pointing at the built program and the
# built manual page on MANPATH, as the package installs them), and
# systemd-analyze security rates it 2.0 or better.
set -u
source "$(dirname "$0")/../verdicts.sh"
unit=${1:?usage: service_unit.sh glowtessera.service glowtessera glowtessera.6.gz}
program=${2:?}
manpage=${3:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/unit" "$work/man/man6"
cp "$manpage" "$work/man/man6/"
sed "s|^ExecStart=/usr/games/glowtessera |ExecStart=$program |" "$unit" >"$work/unit/glowtessera.service"
grep -q "^ExecStart=$program " "$work/unit/glowtessera.service" || fail "no ExecStart=/usr/games/glowtessera to point at the build"
MANPATH="$work/man" systemd-analyze verify "$work/unit/glowtessera.service" >"$work/verify" 2>&1
status=$?
[ "$status" = 0 ] && [ ! -s "$work/verify" ] && pass "systemd-analyze verify: nothing to say" ||
  { fail "systemd-analyze verify: status $status"; cat "$work/verify"; }

systemd-analyze security --offline=yes "$unit" >"$work/security" 2>&1
exposure=$(sed -n 's/^→ Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p' "$work/security")
if [ -n "$exposure" ] && awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }'; then
  pass "systemd-analyze security: exposure $exposure"
else
  fail "systemd-analyze security: exposure '$exposure', above 2.0"; cat "$work/security"
fi

verdict
