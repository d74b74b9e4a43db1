#!/usr/bin/env bash
# Builds everything and runs every test: the Windows program, the Linux
# program and its tests (the Windows program's suite under Wine among them),
# a short benchmark run, a minute of fuzzing each fuzz target (on the shared
# fuzzing corpora when they are there and the repository's own seeds), then
# the tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

echo "== Windows program"
bash scripts/build-windows.sh build-windows

echo "== Linux program and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGLYPHMERE_BUILD_TESTS=ON -DGLYPHMERE_WINDOWS_BUILD_DIR="$PWD/build-windows" >/dev/null
cmake --build build
(cd build && ctest --output-on-failure -j "$(nproc)")

if [ -x build/bench/glyphmere_bench ]; then
  echo "== Benchmark (short run)"
  QT_QPA_PLATFORM=offscreen build/bench/glyphmere_bench --benchmark_min_time=0.01 --benchmark_color=false
fi

echo "== Fuzzing (60 s a target)"
bash scripts/fuzz.sh 60

echo "== Sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLYPHMERE_SANITIZE=ON \
  -DGLYPHMERE_BUILD_TESTS=ON -DGLYPHMERE_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan
(cd build-asan && ctest --output-on-failure -j "$(nproc)" -LE windows)

