#!/usr/bin/env bash
# Runs copydb_bench against private test servers: bash bench/copydb/run.sh [MAX_ROWS]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
here=$(dirname "$0")
exec bash "$here/../common/run_with_services.sh" copydb_bench -- \
  bash -c '"$build/bench/copydb/copydb_bench" "$@"' copydb_bench "${1:-100000}"
