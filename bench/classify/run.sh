#!/usr/bin/env bash
# Runs the classification benchmark against private test servers:
#   bash bench/classify/run.sh [ROWS [sqlite]]   ("sqlite": the SQLite pair only)
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
set -euo pipefail
if ! command -v sqldiff >/dev/null; then
  apt-get install -y -qq sqlite3-tools >/dev/null
fi
here=$(dirname "$0")
exec bash "$here/../common/run_with_services.sh" classify_bench -- \
  bash -c '"$build/bench/classify/classify_bench" "$@"' classify_bench "${1:-1000000}" ${2:+"$2"}
