#!/usr/bin/env bash
# Makes 32-bit Wine usable: Debian's wine32 (i386) beside wine64 and, on a kernel that does not
# execute 32-bit programs itself (some virtual machines run without IA-32 emulation), qemu's
# user-mode emulator registered for i386 programs. Does nothing when all is in place.
set -euo pipefail
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_install() {
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$@" >/dev/null
}

if ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
  echo "Installing: wine32:i386"
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  apt_install wine32:i386
fi

binfmt=/proc/sys/fs/binfmt_misc
if /usr/lib/wine/wine --version >/dev/null 2>&1 && [ ! -e "$binfmt/qemu-i386" ]; then
  exit 0
fi

# qemu 8 and later: qemu 7 walks every page of the guest's reserved address space on each of Wine's
# memory calls, which made each 32-bit program take about a minute of processor time to start
# (measured: 54 s for a program that prints one line, 0.4 s under qemu 10). Debian 12 has qemu 7.2
# and its backports qemu 10; later Debian releases have qemu 8 or later themselves.
qemu_major() {
  local v
  v=$(qemu-i386-static --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9]*\)\..*/\1/p' | head -n1)
  echo "${v:-0}"
}
if [ "$(qemu_major)" -lt 8 ]; then
  echo "This kernel does not run 32-bit programs: installing qemu's user-mode emulator (8 or later) for them"
  target=()
  if [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" = bookworm ]; then
    echo "deb http://deb.debian.org/debian bookworm-backports main" |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/bookworm-backports.list >/dev/null
    target=(-t bookworm-backports)
  fi
  apt_install "${target[@]}" qemu-user-static
fi
[ -f "$binfmt/register" ] || "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
emulator=$(readlink -f "$(command -v qemu-i386-static)")
# An entry made with flag F holds the emulator opened when it was registered: one registered before
# an upgrade still runs the old emulator, so it is made again.
if [ -e "$binfmt/qemu-i386" ] && ! grep -qx "interpreter $emulator" "$binfmt/qemu-i386"; then
  echo -1 | "${sudo_cmd[@]}" tee "$binfmt/qemu-i386" >/dev/null
fi
if [ ! -e "$binfmt/qemu-i386" ]; then
  # 32-bit little-endian x86 ELF executables and shared objects; F: the emulator is opened now, so
  # it also serves programs started in other mount namespaces.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":qemu-i386:M::$magic:$mask:$emulator:F" | "${sudo_cmd[@]}" tee "$binfmt/register" >/dev/null
fi
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "setup-wine32: 32-bit programs still do not run" >&2
  exit 1
fi
