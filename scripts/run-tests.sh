#!/usr/bin/env bash
# All tests, then again under AddressSanitizer + UndefinedBehaviorSanitizer (clang), with short fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}
export QT_QPA_PLATFORM=offscreen

echo "== build and test (gcc, warnings are errors) =="
bash scripts/build.sh build -DPYRANDEL_BENCH=ON -DPYRANDEL_WERROR=ON
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 600

echo "== build and test (clang, ASan + UBSan) =="
CC=clang CXX=clang++ bash scripts/build.sh build-asan \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPYRANDEL_SANITIZE=ON -DPYRANDEL_FUZZ=ON -DPYRANDEL_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 900
echo "All tests passed."
