#!/usr/bin/env bash
# Builds everything and runs every test: the Windows program, the Linux
# program and its tests (the Windows program's suite under Wine among them),
# a short benchmark run, a minute of fuzzing each fuzz target (on the shared
# fuzzing corpora when they are there and the repository's own seeds), then
# the tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
#
# Every stage runs, whichever failed before it (a stage that needs an
# earlier one's build says it was not run); the end gives one line a stage
# and the exit code is 1 when any failed. Each stage's output is also kept
# in build-logs/STAGE.log.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
logs=$repo/build-logs
mkdir -p "$logs"

verdicts=()
failed=0

# verdict STAGE TEXT: one line of the end's list; a TEXT that does not say
# "passed" or "not needed" counts as a failure.
verdict() {
  verdicts+=("== $1: $2")
  case $2 in passed* | "not needed"* | *" passed") ;; *) failed=1 ;; esac
  echo "== $1: $2"
}

# run STAGE COMMAND...: the command's output on the terminal and in the
# stage's log; the status is the command's.
run() {
  local stage=$1
  shift
  "$@" 2>&1 | tee "$logs/$stage.log"
  return "${PIPESTATUS[0]}"
}

# The ctest summary of a log as a verdict: "645 passed", "3 of 645 failed".
ctest_verdict() {
  local log=$1 status=$2 line total failures
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    echo "failed (no test ran; exit code $status)"
    return
  fi
  total=${line##* }
  failures=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
  if [ "$failures" -eq 0 ] && [ "$status" -eq 0 ]; then
    echo "$total passed"
  else
    echo "$failures of $total failed"
  fi
}

echo "== Packages"
if run packages bash scripts/deps.sh test; then
  verdict packages passed
else
  verdict packages "failed (see $logs/packages.log)"
fi

echo "== Windows program"
if run windows-build bash scripts/build-windows.sh build-windows; then
  verdict "Windows program" passed
else
  verdict "Windows program" "failed to build (see $logs/windows-build.log)"
fi

# Every option the tests and the benchmark need is set here, so that a
# build folder configured by the demo (tests and benchmarks off) is turned
# back into this one.
echo "== Linux program and tests"
linux_built=0
if run build cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DGLYPHMERE_BUILD_TESTS=ON -DGLYPHMERE_BUILD_BENCH=ON -DGLYPHMERE_SANITIZE=OFF \
    -DGLYPHMERE_WINDOWS_BUILD_DIR="$repo/build-windows" &&
  run build-make cmake --build build; then
  linux_built=1
  verdict build passed
else
  verdict build "failed (see $logs/build.log, $logs/build-make.log)"
fi

if [ "$linux_built" -eq 1 ]; then
  (cd build && run tests ctest --output-on-failure -j "$(nproc)")
  verdict tests "$(ctest_verdict "$logs/tests.log" $?)"
else
  verdict tests "failed (not run: the build failed)"
fi

echo "== Benchmark (short run)"
if [ "$linux_built" -eq 1 ] && [ -x build/bench/glyphmere_bench ]; then
  if QT_QPA_PLATFORM=offscreen run benchmark build/bench/glyphmere_bench \
      --benchmark_min_time=0.01 --benchmark_color=false; then
    verdict benchmark passed
  else
    verdict benchmark "failed (see $logs/benchmark.log)"
  fi
else
  verdict benchmark "failed (not run: no build/bench/glyphmere_bench)"
fi

echo "== Fuzzing (60 s a target)"
if run fuzz bash scripts/fuzz.sh 60; then
  verdict fuzzing passed
else
  verdict fuzzing "failed (see $logs/fuzz.log and build-fuzz/findings/)"
fi

echo "== Sanitizer build"
if run sanitizer-build cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DGLYPHMERE_SANITIZE=ON -DGLYPHMERE_BUILD_TESTS=ON -DGLYPHMERE_BUILD_BENCH=OFF &&
  run sanitizer-make cmake --build build-asan; then
  (cd build-asan && run sanitizers ctest --output-on-failure -j "$(nproc)" -LE windows)
  result=$(ctest_verdict "$logs/sanitizers.log" $?)
  case $result in *" passed") result="passed ($result)" ;; esac
  verdict sanitizers "$result"
else
  verdict sanitizers "failed to build (see $logs/sanitizer-make.log)"
fi

echo
printf '%s\n' "${verdicts[@]}"
if [ "$failed" -ne 0 ]; then
  echo "== some stages failed; their logs are in $logs/" >&2
  exit 1
fi
