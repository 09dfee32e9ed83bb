#!/usr/bin/env bash
# Sets a fresh Debian 12 machine up, builds Tarnwick's release configuration and starts the
# program. The program folder is $TARNWICK_HOME, else ~/.local/share/tarnwick; the first start
# makes it with the application database.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build=${TARNWICK_RELEASE_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tarnwick -j "$(nproc)"
exec "$build/gui/app/tarnwick" "$@"
