#!/usr/bin/env bash
# Builds the Linux program and the comparison sheet and shows their work on
# the demo fonts (stand-ins, see demo-fonts.sh), in build/demo. With a
# display it opens the dialog; without one it runs the sheet there and
# prints where its pictures and its report are, and the summary.
# One line a step; each step's own output goes to build-logs/demo-STEP.log,
# whose end is shown when the step fails.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
logs=$repo/build-logs
demo=$repo/build/demo
mkdir -p "$logs"

# step NAME TEXT COMMAND...: prints TEXT, runs the command into the step's
# log, and ends the script with the log's end and path when it fails.
step() {
  local name=$1 text=$2
  shift 2
  echo "== $text"
  if ! "$@" >"$logs/demo-$name.log" 2>&1; then
    tail -n 20 "$logs/demo-$name.log" >&2
    echo "demo.sh: $text failed; the whole output is in $logs/demo-$name.log" >&2
    exit 1
  fi
}

configure() {
  # A build folder that exists keeps its options (the test script's turns
  # on the tests and benchmarks, which this one needs not build).
  if [ -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja
  else
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DGLYPHMERE_BUILD_TESTS=OFF -DGLYPHMERE_BUILD_BENCH=OFF
  fi
}

step packages "Installing what is missing (Debian packages)" \
  env GLYPHMERE_DEPS_LOG="$logs/apt.log" bash scripts/deps.sh demo
step configure "Configuring the build (build/)" configure
step build "Building glyphmere and glyphmere-sheet" \
  cmake --build build --target glyphmere glyphmere_sheet
step fonts "Copying the demo fonts into build/demo" bash scripts/demo-fonts.sh "$demo"
cd "$demo"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "== Opening the dialog (close it to end)"
  exec ../glyphmere
fi

echo "== No display: drawing the comparison sheet instead of opening the dialog"
rm -f summary.txt
if ! ../glyphmere-sheet --html report >summary.txt 2>"$logs/demo-sheet.log"; then
  cat "$logs/demo-sheet.log" >&2
  echo "demo.sh: the sheet failed; its messages are in $logs/demo-sheet.log" >&2
  exit 1
fi
cat summary.txt
cat <<EOF

The comparison of the demo fonts, every character, source, weight and size:
  $demo/glyphmere-sheet.png   the glyphs, with overlays against Win
  $demo/glyphmere-text.png    the built-in lines of Hebrew, shaped
  $demo/report/index.html     the report, to open in a browser
  $demo/summary.txt           the summary above
The dialog needs a display: run this script again in a desktop session (or
over "ssh -X"), where DISPLAY or WAYLAND_DISPLAY is set, to open it.
EOF
