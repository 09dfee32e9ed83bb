#!/usr/bin/env bash
# Runs sync_bench against private test servers: bash bench/sync/run.sh [ROWS] [KEYS]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build/release}
if [ ! -x "$build/bench/sync/sync_bench" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target sync_bench >/dev/null
fi
# shellcheck source=../../scripts/services.sh
source "$root/scripts/services.sh"
trap stop_test_services EXIT
start_test_services
"$build/bench/sync/sync_bench" "${1:-1000000}" "${2:-100000}"
