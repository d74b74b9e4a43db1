#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz/ (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's instrumentation, FreeType built
# from Debian's source package with the same instrumentation and linked
# statically) and runs each target SECONDS (default 60) on all cores.
#   scripts/fuzz.sh [--build-only] [SECONDS]
# Seeds: the repository's own (tests/fuzz/) and ../shared/corpora when it is
# there; new inputs go to build-fuzz/found/TARGET, reports of findings to
# build-fuzz/findings/TARGET. Prints, per target, runs, runs per second
# (all cores, and per core), coverage (edges) and findings; exits 1 on a
# finding (a crash, a leak, an out-of-memory or a timeout).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

build_only=0
if [ "${1:-}" = "--build-only" ]; then
  build_only=1
  shift
fi
seconds=${1:-60}
build=$repo/build-fuzz
jobs=$(nproc)

bash scripts/fetch-freetype-source.sh "$build/freetype-source"
# FreeType 2.12.1 copies zero bytes from a null pointer where a CFF font's
# name index holds an empty name (cffload.c, cff_index_get_name): harmless,
# but a nonnull-attribute report that would stop every run on such a font,
# so that one check is left out of FreeType's instrumentation
# (docs/fuzzing.md).
instrumentation="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize=nonnull-attribute"
instrumentation+=" -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHMERE_SANITIZE=ON -DGLYPHMERE_FUZZ=ON \
  -DGLYPHMERE_FREETYPE_SOURCE_DIR="$build/freetype-source" \
  -DCMAKE_C_FLAGS="$instrumentation" \
  -DGLYPHMERE_BUILD_TESTS=OFF -DGLYPHMERE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target glyphmere_fuzz_paint glyphmere_fuzz_resources -j 8
[ "$build_only" -eq 0 ] || exit 0

shared=$repo/../shared/corpora/freetype-fuzz
# The resource seeds: the program's own compiled resources, as the build
# made them, and the damaged copies kept in the repository.
res_seeds=$build/seeds/resources
rm -rf "$res_seeds" && mkdir -p "$res_seeds"
cp "$build/Glyphmere.res" "$res_seeds/"

# A font seed is a font file followed by the bytes that choose the size, the
# character and the client size (tools/fuzz_paint_input.h): each shared font
# gets a few such tails (20 px, lamed at 800 x 600; 0 px; a large size).
paint_seeds=$build/seeds/paint
rm -rf "$paint_seeds" && mkdir -p "$paint_seeds"
if [ -d "$shared" ]; then
  echo "== Seeds from $shared"
  n=0
  while IFS= read -r -d '' file; do
    n=$((n + 1))
    for tail in '\x00\x24\x1b\x32\x25\x80' '\x00\x10\x00\x40\x30\x00' '\xff\x00\x1b\xf0\x87\x00'; do
      { cat "$file"; printf "$tail"; } >"$paint_seeds/$n-${#tail}-$(printf "$tail" | od -An -tx1 | tr -d ' \n')"
    done
  done < <(find "$shared" -type f -size -1024k -print0 | sort -z)
else
  echo "== No $shared: the repository's own seeds only"
fi

declare -A seeds=(
  [paint]="$paint_seeds $repo/tests/fuzz/paint $repo/tests/fuzz/regressions/paint"
  [resources]="$res_seeds $repo/tests/fuzz/resources $repo/tests/fuzz/regressions/resources"
)

status=0
summary=()
for target in paint resources; do
  found=$build/found/$target
  findings=$build/findings/$target
  log=$build/fuzz_$target.log
  mkdir -p "$found"
  rm -rf "$findings" && mkdir -p "$findings"
  dirs=()
  for d in ${seeds[$target]}; do [ -d "$d" ] && dirs+=("$d"); done
  echo "== fuzz_$target: $seconds s on $jobs cores"
  # fork mode goes on past timeouts and out-of-memory by default; they are
  # counted and reported below as findings. A fixed seed keeps CI runs alike.
  set +e
  "$build/tools/fuzz_$target" -fork="$jobs" -seed=1 -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -close_fd_mask=1 \
    -artifact_prefix="$findings/" -print_final_stats=1 \
    "$found" "${dirs[@]}" >"$log" 2>&1
  rc=$?
  set -e
  last=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1 || true)
  runs=$(sed -nE 's/^#([0-9]+): .*/\1/p' <<<"$last")
  cov=$(sed -nE 's/.* cov: ([0-9]+) .*/\1/p' <<<"$last")
  elapsed=$(sed -nE "s/.* time: ([0-9]+)s .*/\1/p" <<<"$last")
  rate=$(( ${runs:-0} / (${elapsed:-1} > 0 ? ${elapsed:-1} : 1) ))
  failures=$(sed -nE 's/.* oom\/timeout\/crash: ([0-9]+\/[0-9]+\/[0-9]+) .*/\1/p' <<<"$last")
  artifacts=$(find "$findings" -type f | wc -l)
  per_core=$(( rate / jobs ))
  line="fuzz_$target: runs ${runs:-0}, ${rate:-0} runs/s ($per_core per core), coverage ${cov:-0} edges, findings ${artifacts} (oom/timeout/crash ${failures:-?}), exit $rc"
  echo "$line"
  summary+=("$line")
  if [ "$rc" -ne 0 ] || [ "$artifacts" -ne 0 ] || [ -z "$last" ] ||
     { [ -n "$failures" ] && [ "$failures" != "0/0/0" ]; }; then
    echo "fuzz_$target: FINDING, see $log and $findings" >&2
    grep -E 'ERROR|SUMMARY|==[0-9]+==' "$log" | head -n 20 >&2 || true
    status=1
  fi
done
echo "== Fuzzing summary"
printf '%s\n' "${summary[@]}"
exit $status
