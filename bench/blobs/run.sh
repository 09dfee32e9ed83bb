#!/usr/bin/env bash
# Runs blob_bench against private test servers: bash bench/blobs/run.sh [ROWS] [MB]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build/release}
if [ ! -x "$build/bench/blobs/blob_bench" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target blob_bench >/dev/null
fi
# shellcheck source=../../scripts/services.sh
source "$root/scripts/services.sh"
trap stop_test_services EXIT
start_test_services
export TARNWICK_TEST_PG_DATABASE=$TEST_DATABASE
"$build/bench/blobs/blob_bench" "${1:-1000}" "${2:-20}"
