#!/usr/bin/env bash
# Runs the export benchmark at 100,000, 1,000,000 and 3,000,000 rows against private test
# servers (saving as a table of a PostgreSQL and a MariaDB alias is timed on SERVER_ROWS rows,
# default 100,000): bash bench/export/run.sh [ROWS...]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
set -euo pipefail
here=$(dirname "$0")
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(100000 1000000 3000000)
exec bash "$here/../common/run_with_services.sh" export_bench -- \
  bash -c 'for rows in "$@"; do "$build/bench/export/export_bench" "$rows" "${SERVER_ROWS:-100000}"; echo; done' \
  export_bench "${sizes[@]}"
