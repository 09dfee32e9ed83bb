#!/usr/bin/env bash
# Runs jobs_bench against private test servers: bash bench/jobs/run.sh [JOBS]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
here=$(dirname "$0")
exec bash "$here/../common/run_with_services.sh" jobs_bench -- \
  bash -c '"$build/bench/jobs/jobs_bench" "$@"' jobs_bench "${1:-100}"
