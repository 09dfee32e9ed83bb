#!/usr/bin/env bash
# Runs the validation benchmark against private test servers: bash bench/validation/run.sh [ROWS]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
here=$(dirname "$0")
exec bash "$here/../common/run_with_services.sh" validation_bench -- \
  bash -c '"$build/bench/validation/validation_bench" "$@"' validation_bench "${1:-1000000}"
