#!/usr/bin/env bash
# Runs the export benchmark at 100,000, 1,000,000 and 3,000,000 rows: bash bench/export/run.sh [ROWS...]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build/release}
if [ ! -x "$build/bench/export/export_bench" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target export_bench tarnwick_jet_extension >/dev/null
fi
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(100000 1000000 3000000)
for rows in "${sizes[@]}"; do
  "$build/bench/export/export_bench" "$rows"
  echo
done
