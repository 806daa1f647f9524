#!/usr/bin/env bash
# Builds and runs the benchmarks; each prints its ratios against the reference of the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target bench
for b in wave/bench_wave slot/bench_slot_load adpcm/bench_adpcm_load mixer/bench_mixer engine/bench_update gaugebench/bench_gaugebench \
         coverage/bench_coverage sound/bench_sound; do
  printf '\n=== %s\n' "${b#*/}"
  "build/linux/bench/$b" "$@"
done
