#!/usr/bin/env bash
# Builds the mmio probe with MinGW x86_64 and runs it under wine64 in a scratch folder.
# Usage: tools/probes/run_probe_mmio.sh [output file]   (default: build/probes/probe_mmio.txt)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out_dir=$root/build/probes
mkdir -p "$out_dir"
x86_64-w64-mingw32-g++ -std=c++20 -O1 -Wall -Wextra -static -o "$out_dir/probe_mmio.exe" \
  "$root/tools/probes/probe_mmio.cpp" -lwinmm
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
result=${1:-$out_dir/probe_mmio.txt}
(cd "$scratch" && timeout 300 "$root/tools/wine-run.sh" "$out_dir/probe_mmio.exe") | tr -d '\r' > "$result"
echo "probe output: $result"
