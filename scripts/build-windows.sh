#!/usr/bin/env bash
# Cross-builds the Windows program on Linux: BUILD_DIR/Glyphmere.exe (32-bit,
# static, no console), with FreeType built from Debian's own source package,
# which is fetched into BUILD_DIR/freetype-source the first time.
#   scripts/build-windows.sh [BUILD_DIR]    (default: build-windows in the
#                                           source folder)
set -euo pipefail
repo=$(realpath "$(dirname "$0")/..")
build=$(realpath -m "${1:-$repo/build-windows}")
cd "$repo"
freetype_source=$build/freetype-source

bash scripts/fetch-freetype-source.sh "$freetype_source"
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DGLYPHMERE_FREETYPE_SOURCE_DIR="$freetype_source" >/dev/null
cmake --build "$build"
echo "Windows program: $build/Glyphmere.exe"
