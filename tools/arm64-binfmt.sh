#!/bin/sh
# Has the kernel hand arm64 programs to qemu-aarch64-static (as root): mounts
# binfmt_misc where it is not, and enables Debian's qemu-aarch64 entry. Its F
# flag has the kernel open the emulator once, here, so a chroot needs no copy.
set -e
entry=/proc/sys/fs/binfmt_misc/qemu-aarch64
[ -e /proc/sys/fs/binfmt_misc/status ] || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
update-binfmts --enable qemu-aarch64 2>/dev/null || true
if [ -e "$entry" ] && grep -qx enabled "$entry" && grep -q '^flags: .*F' "$entry"; then
  exit 0
fi
echo "arm64-binfmt: no enabled qemu-aarch64 entry with the F flag (qemu-user-static, binfmt-support)" >&2
exit 1
