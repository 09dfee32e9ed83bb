#!/usr/bin/env bash
# Runs benchmark programs of a release build against private test servers:
#   bash bench/common/run_with_services.sh TARGET... -- COMMAND...
# The targets are built when a program of theirs is missing; in COMMAND, "$build" names the
# build folder (BUILD_DIR, default build/release).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build/release}
targets=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
shift
for target in "${targets[@]}"; do
  if [ -z "$(find "$build/bench" -name "$target" -type f -perm -u+x 2>/dev/null | head -n 1)" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target "${targets[@]}" >/dev/null
    break
  fi
done
# shellcheck source=../../scripts/services.sh
source "$root/scripts/services.sh"
trap stop_test_services EXIT
start_test_services
export build
"$@"
