#!/usr/bin/env bash
# Fails when a map (the README.md of gui/, engine/, native/ and platform/) leaves out a source
# file of its folder or names a file that is not there, naming each with the map it concerns.
# How a map names files, and which files it must name: scripts/check_maps.py.
# The check first checks itself on a small tree of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

python3 scripts/check_maps.py --self-test
python3 scripts/check_maps.py
