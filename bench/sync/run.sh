#!/usr/bin/env bash
# Runs sync_bench against private test servers: bash bench/sync/run.sh [ROWS] [KEYS] [SECTIONS] [ROUNDS]
# ROUNDS: runs of TransferData and of the native transfer into an empty table, in turns (default 1).
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
# pgloader, the reference of the TransferData section, comes from the distribution's packages
# when it is missing; without it that figure is left out and said why.
set -euo pipefail
if ! command -v pgloader >/dev/null; then
  (apt-get update -qq && apt-get install -y -qq pgloader) >/dev/null 2>&1 ||
    echo "sync_bench: pgloader could not be installed" >&2
fi
here=$(dirname "$0")
exec bash "$here/../common/run_with_services.sh" sync_bench -- \
  bash -c '"$build/bench/sync/sync_bench" "$@"' sync_bench "${1:-1000000}" "${2:-100000}" "${3:-sync,walk,insert,keys}" "${4:-1}"
