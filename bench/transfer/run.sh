#!/usr/bin/env bash
# Runs transfer_bench against private test servers:
#   bash bench/transfer/run.sh [ROWS] [ROW_PATH_ROWS] [LARGE_ROWS] [LONG_ROWS] [SECTIONS] [ROUNDS]
# SECTIONS: only the sections whose titles hold that text (for example "into SQLite").
# ROUNDS: runs of each road where two run in turns: rows with long values into PostgreSQL, the
# roads into MariaDB (default 3).
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
# pgloader, the tool it is measured against, is installed from Debian's packages when missing.
here=$(dirname "$0")
if ! command -v pgloader >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "transfer_bench: installing pgloader"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends pgloader >/dev/null ||
    echo "transfer_bench: pgloader could not be installed; its figures are left out" >&2
fi
exec bash "$here/../common/run_with_services.sh" transfer_bench -- \
  bash -c '"$build/bench/transfer/transfer_bench" "$@"' transfer_bench "${1:-1000000}" "${2:-20000}" "${3:-3000000}" "${4:-50000}" "${5:-}" "${6:-3}"
