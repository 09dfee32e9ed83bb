#!/usr/bin/env bash
# Runs copydb_wizard_bench against private test servers: bash bench/copydb/run_wizard.sh [MAX_ROWS] [TABLES]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
here=$(dirname "$0")
exec bash "$here/../common/run_with_services.sh" copydb_wizard_bench -- \
  bash -c '"$build/bench/copydb/copydb_wizard_bench" "$@"' copydb_wizard_bench "${1:-20000}" "${2:-10000}"
