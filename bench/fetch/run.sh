#!/usr/bin/env bash
# Runs the fetch benchmark against private test servers: bash bench/fetch/run.sh [ROWS [SOURCE]]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
here=$(dirname "$0")
exec bash "$here/../common/run_with_services.sh" fetch_bench -- \
  bash -c '"$build/bench/fetch/fetch_bench" "$@"' fetch_bench "${1:-1000000}" ${2:+"$2"}
