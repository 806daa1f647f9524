#!/usr/bin/env bash
# Checks a built gauge DLL before it ships: runs sg_pe_check on it, then reads the same file with
# MinGW's objdump and requires both readers to agree on its format, exports and imported DLLs.
# Usage: tools/check-dll.sh DLL [x86|x64]   (default x86, the product)
# sg_pe_check is a host tool of the Linux build: $SG_PE_CHECK, else build/linux's copy.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 DLL [x86|x64]" >&2
  exit 2
fi
dll=$1
arch=${2:-x86}
case $arch in
  x86) triplet=i686-w64-mingw32; format=pei-i386 ;;
  x64) triplet=x86_64-w64-mingw32; format=pei-x86-64 ;;
  *) echo "check-dll: architecture must be x86 or x64, not '$arch'" >&2; exit 2 ;;
esac
checker=${SG_PE_CHECK:-$here/build/linux/tools/pe_check/sg_pe_check}
if [ ! -x "$checker" ]; then
  echo "check-dll: no sg_pe_check at $checker (build target sg_pe_check of the linux preset, or set SG_PE_CHECK)" >&2
  exit 2
fi
if [ ! -f "$dll" ]; then
  echo "check-dll: no DLL at $dll" >&2
  exit 1
fi

"$checker" --arch "$arch" "$dll"
rc=$?
[ $rc -eq 0 ] || exit $rc

objdump=$triplet-objdump
if ! command -v "$objdump" >/dev/null 2>&1; then
  echo "check-dll: $objdump not found; cross-check skipped"
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! "$objdump" -p "$dll" > "$tmp/objdump.txt" 2>"$tmp/objdump.err"; then
  echo "check-dll: FAIL: $objdump cannot read $dll:" >&2
  cat "$tmp/objdump.err" >&2
  exit 1
fi
failed=0
if ! grep -q "file format $format\$" "$tmp/objdump.txt"; then
  echo "check-dll: FAIL: objdump does not read $dll as $format"
  failed=1
fi
"$checker" --arch "$arch" --list-imports "$dll" | sort > "$tmp/imports.ours"
sed -n 's/^[[:space:]]*DLL Name: //p' "$tmp/objdump.txt" | sort > "$tmp/imports.objdump"
"$checker" --arch "$arch" --list-exports "$dll" | sort > "$tmp/exports.ours"
sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' "$tmp/objdump.txt" | sort > "$tmp/exports.objdump"
for what in imports exports; do
  if ! diff -u "$tmp/$what.ours" "$tmp/$what.objdump" > "$tmp/$what.diff"; then
    echo "check-dll: FAIL: sg_pe_check and objdump disagree on the $what (- ours, + objdump):"
    cat "$tmp/$what.diff"
    failed=1
  fi
done
if [ $failed -ne 0 ]; then
  exit 1
fi
echo "check-dll: objdump agrees: $format; exports $(paste -sd' ' "$tmp/exports.objdump"); imports $(paste -sd' ' "$tmp/imports.objdump")"
exit 0
