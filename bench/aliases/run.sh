#!/usr/bin/env bash
# Runs the alias benchmarks against private test servers: bash bench/aliases/run.sh [ROWS] [TABLES]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
here=$(dirname "$0")
exec bash "$here/../common/run_with_services.sh" alias_read_bench alias_catalogue_bench -- \
  bash -c '"$build/bench/aliases/alias_read_bench" "$1" && "$build/bench/aliases/alias_catalogue_bench" "$2"' \
  alias_benches "${1:-100000}" "${2:-2000}"
