#!/usr/bin/env bash
# Fails when a C++ file of the tree is not laid out as .clang-format says, naming each such file.
# The whole tree takes a few seconds, so no list of changed files is kept.
# Mend with: git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."

# clang-format fails on every file it would change; what counts is the list of them.
unformatted=$(git ls-files -z '*.cpp' '*.h' '*.hpp' '*.cc' '*.c' |
  { xargs -0 -P "$(nproc)" -n 40 clang-format --dry-run -Werror 2>&1 || true; } |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "check_format: these files are not laid out as .clang-format says:" >&2
  echo "$unformatted" >&2
  exit 1
fi
