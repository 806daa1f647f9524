#!/usr/bin/env bash
# The main job: builds the gauge DLL for the simulator (32-bit Windows) and says where it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target soundgauge
dll=$(pwd)/build/win32/module/soundgauge.dll
echo
echo "Gauge DLL: $dll"
echo "Copy it with your INI file into the simulator's Gauges folder (see README.md, Installing)."
