#!/usr/bin/env bash
# Runs every benchmark program (build/bin/bench_*); each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export PYRANDEL_BIN_DIR=${PYRANDEL_BIN_DIR:-$(pwd)/$dir/bin}
shopt -s nullglob
found=0
for bench in "$dir"/bin/bench_*; do
  [ -x "$bench" ] || continue
  found=1
  echo "== $(basename "$bench") =="
  "$bench"
done
[ "$found" = 1 ] || echo "No benchmarks built yet."
