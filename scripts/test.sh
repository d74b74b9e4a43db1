#!/usr/bin/env bash
# Builds everything and runs every test: the Windows program, the Linux
# program and its tests (the Windows program's suite under Wine among them),
# a short benchmark run, a minute of fuzzing the glyph engine on the shared
# fuzzing corpora, then the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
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

corpora="$PWD/../shared/corpora/freetype-fuzz"
if [ -d "$corpora" ]; then
  echo "== Fuzzing the glyph engine (60 s)"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHMERE_SANITIZE=ON -DGLYPHMERE_FUZZ=ON \
    -DGLYPHMERE_BUILD_TESTS=OFF -DGLYPHMERE_BUILD_BENCH=OFF >/dev/null
  cmake --build build-fuzz --target glyphmere_fuzz_glyph
  # New inputs go to a folder of the build's; the shared seeds are only read.
  # A fixed seed keeps the run the same from one CI run to the next.
  rm -rf build-fuzz/found && mkdir -p build-fuzz/found
  build-fuzz/tools/fuzz_glyph -seed=1 -max_total_time=60 -timeout=20 -rss_limit_mb=4096 \
    -close_fd_mask=1 -print_final_stats=1 build-fuzz/found \
    "$corpora/truetype" "$corpora/cff" "$corpora/type1" "$corpora/bdf" "$corpora/pcf" "$corpora/windowsfnt"
else
  echo "== Fuzzing skipped: no $corpora"
fi

echo "== Sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLYPHMERE_SANITIZE=ON \
  -DGLYPHMERE_BUILD_TESTS=ON -DGLYPHMERE_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan
(cd build-asan && ctest --output-on-failure -j "$(nproc)" -LE windows)

