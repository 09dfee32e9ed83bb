#!/usr/bin/env bash
# Runs dbtree_bench against private test servers: bash bench/dbtree/run.sh [TABLES]
# BUILD_DIR names the build folder (default build/release, configured and built when missing).
here=$(dirname "$0")
exec bash "$here/../common/run_with_services.sh" dbtree_bench -- \
  bash -c '"$build/bench/dbtree/dbtree_bench" "$1"' dbtree_bench "${1:-20000}"
