#!/usr/bin/env bash
# The main job: builds the gauge DLLs for the simulator and the gauge bench, runs the bench's demo
# (examples/demo), its XML gauge demo (examples/sound_demo.scn) and the example aircraft
# (examples/aircraft_demo.scn), and assembles the release in
# dist/: the Windows zip an author unpacks into the simulator's folder (the 32-bit DLL, the 64-bit
# DLL, the Windows bench, the examples, the guide) and the Linux bench's archive.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target soundgauge
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target soundgauge
dll32=$(pwd)/build/win32/module/soundgauge.dll
dll64=$(pwd)/build/win64/module/soundgauge.dll

cmake --preset linux >/dev/null
cmake --build --preset linux --target gaugebench
echo
build/linux/gaugebench/app/gaugebench run examples/demo/demo.scn --out build/demo
echo
# The XML gauge demo: the bench runs examples/sound_demo.xml beside the module.
build/linux/gaugebench/app/gaugebench run examples/sound_demo.scn --out build/demo
echo
# The example aircraft: the bench reads its panel.cfg and runs its gauges around the sound gauge.
build/linux/gaugebench/app/gaugebench run examples/aircraft_demo.scn --out build/demo
echo
# The example aircraft through the shipped whole flight, moved by key events alone.
build/linux/gaugebench/app/gaugebench run examples/aircraft_flight.scn --out build/demo
echo
archives=$(scripts/package.sh dist)
echo
echo "Gauge DLL, 32-bit (FSX, Prepar3D v1-v3): $dll32"
echo "Gauge DLL, 64-bit (untried in a simulator): $dll64"
echo "Gauge bench demo: open build/demo/demo.report.html (docs/guide/bench.md)."
echo "XML gauge demo: open build/demo/sound_demo.report.html (docs/guide/bench-gauges.md)."
echo "Example aircraft: open build/demo/aircraft_demo.report.html (docs/guide/bench.md, A whole aircraft)."
echo "The example aircraft's whole flight: open build/demo/aircraft_flight.report.html (docs/reference/aircraft.md)."
echo "Release, for gauge authors (README.md, Download):"
for a in $archives; do
  printf '  %s  (%s bytes)\n' "$(pwd)/$a" "$(stat -c %s "$a")"
done
