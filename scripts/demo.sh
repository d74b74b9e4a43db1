#!/usr/bin/env bash
# Builds the Linux program and runs it on the demo fonts (stand-ins, see
# demo-fonts.sh). Without a display it runs on Qt's offscreen platform,
# invisibly, until ended.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh demo
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLYPHMERE_BUILD_TESTS=OFF -DGLYPHMERE_BUILD_BENCH=OFF >/dev/null
cmake --build build --target glyphmere
bash scripts/demo-fonts.sh build/demo
cd build/demo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: running on Qt's offscreen platform, where the dialog cannot be seen; end it with Ctrl+C." >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec ../glyphmere
