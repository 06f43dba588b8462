#!/usr/bin/env bash
# Configures and builds one build folder. Usage: build.sh DIR [extra cmake args...]
# Configures when the folder is new or when options are given (they apply to a folder configured before).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}; shift || true
jobs=${JOBS:-2}
if [ ! -f "$dir/CMakeCache.txt" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$dir" -j"$jobs"
