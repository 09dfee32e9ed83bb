#!/usr/bin/env bash
# Runs the fetch benchmark against private test servers: bash bench/fetch/run.sh [ROWS [SOURCE]]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build/release}
if [ ! -x "$build/bench/fetch/fetch_bench" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target fetch_bench >/dev/null
fi
# shellcheck source=../../scripts/services.sh
source "$root/scripts/services.sh"
trap stop_test_services EXIT
start_test_services
"$build/bench/fetch/fetch_bench" "${1:-1000000}" ${2:+"$2"}
