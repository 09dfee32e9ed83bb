#!/usr/bin/env bash
# Runs transfer_bench against private test servers: bash bench/transfer/run.sh [ROWS] [ROW_PATH_ROWS]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
here=$(dirname "$0")
exec bash "$here/../common/run_with_services.sh" transfer_bench -- \
  bash -c '"$build/bench/transfer/transfer_bench" "$@"' transfer_bench "${1:-1000000}" "${2:-100000}"
