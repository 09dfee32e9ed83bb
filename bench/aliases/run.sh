#!/usr/bin/env bash
# Runs the alias benchmarks against private test servers: bash bench/aliases/run.sh [ROWS] [TABLES]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build/release}
if [ ! -x "$build/bench/aliases/alias_read_bench" ] || [ ! -x "$build/bench/aliases/alias_catalogue_bench" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target alias_read_bench alias_catalogue_bench >/dev/null
fi
# shellcheck source=../../scripts/services.sh
source "$root/scripts/services.sh"
trap stop_test_services EXIT
start_test_services
"$build/bench/aliases/alias_read_bench" "${1:-100000}"
"$build/bench/aliases/alias_catalogue_bench" "${2:-2000}"
