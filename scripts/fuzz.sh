#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz/ (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's instrumentation, FreeType and
# HarfBuzz built from Debian's source packages with the same instrumentation
# and linked statically) and runs each target SECONDS (default 60) on all
# cores.
#   scripts/fuzz.sh [--build-only] [SECONDS]
#   GLYPHMERE_FUZZ_TARGETS="text" scripts/fuzz.sh 600   (some targets only)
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
bash scripts/fetch-debian-source.sh harfbuzz libharfbuzz0b "$build/harfbuzz-source" \
  src/harfbuzz.cc src/hb-ft.cc
# Two of UndefinedBehaviorSanitizer's checks are left out of FreeType's
# instrumentation (ours keeps them), as FreeType 2.12.1 does both on purpose
# and harmlessly on hostile fonts: copying zero bytes from a null pointer
# (a CFF font's empty name, cffload.c) and adding a zero offset to a null
# pointer (a BDF glyph of no bitmap, bdflib.c). Either would stop every run
# on such a font (docs/fuzzing.md); AddressSanitizer still sees any access.
# HarfBuzz gets the same flags (cmake/HarfBuzzSource.cmake).
instrumentation="-fsanitize=address,undefined,fuzzer-no-link"
instrumentation+=" -fno-sanitize=nonnull-attribute,pointer-overflow"
instrumentation+=" -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHMERE_SANITIZE=ON -DGLYPHMERE_FUZZ=ON \
  -DGLYPHMERE_FREETYPE_SOURCE_DIR="$build/freetype-source" \
  -DGLYPHMERE_HARFBUZZ_SOURCE_DIR="$build/harfbuzz-source" \
  -DCMAKE_C_FLAGS="$instrumentation" \
  -DGLYPHMERE_BUILD_TESTS=OFF -DGLYPHMERE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target glyphmere_fuzz_paint glyphmere_fuzz_resources \
  glyphmere_fuzz_text glyphmere_fuzz_inputs -j 8
[ "$build_only" -eq 0 ] || exit 0

shared=$repo/../shared/corpora/freetype-fuzz
# The resource seeds: the program's own compiled resources, as the build
# made them, and the damaged copies kept in the repository.
res_seeds=$build/seeds/resources
rm -rf "$res_seeds" && mkdir -p "$res_seeds"
cp "$build/Glyphmere.res" "$res_seeds/"

# A font seed is a font file followed by the bytes that choose the size, the
# character and the client size (tools/fuzz_paint_input.h): each shared font
# gets two such tails, lamed at 20 px in 800 x 600 and alef at 0 px in
# 1024 x 768 (the repository's seeds have the largest size; on every shared
# font it would take most of a short run).
paint_seeds=$build/seeds/paint
rm -rf "$paint_seeds" && mkdir -p "$paint_seeds"
if [ -d "$shared" ]; then
  echo "== Seeds from $shared"
  n=0
  while IFS= read -r -d '' file; do
    n=$((n + 1))
    for tail in '\x00\x24\x25\x32\x25\x80' '\x00\x10\x19\x40\x30\x00'; do
      { cat "$file"; printf "$tail"; } >"$paint_seeds/$n-$(printf "$tail" | od -An -tx1 | tr -d ' \n')"
    done
  done < <(find "$shared" -type f -size -1024k -print0 | sort -z)
else
  echo "== No $shared: the repository's own seeds only"
fi

# A text seed is a font file followed by a line of UTF-8 and the bytes that
# choose the text's length, the size and the rendering
# (tools/fuzz_text_input.h). Each shared font gets two: a pointed word at
# 20 px in the native mode, and shin with its dots, a stacked bet and the
# Yiddish ligatures at 12 px, light hinting on interpreter 35. Two small
# Hebrew fonts of scripts/deps.sh's packages, with the real mark and mark-to-mark
# positioning that the shared corpora hardly have (Noto Sans Hebrew with
# separate marks, Culmus Miriam composing bet and dagesh), get every line
# at both.
text_seeds=$build/seeds/text
rm -rf "$text_seeds" && mkdir -p "$text_seeds"
hebrew_lines=(
  "שָׁלוֹם"
  "שׁ שׂ בָּֽ ױ װ ײ"
  "בְּרֵאשִׁית בָּרָא"
  "קֻּ ךְ ןּ לִ"
)
# TEXT SIZE_HIGH SIZE_LOW RENDERING (hex bytes): the tail for a text.
text_tail() {
  local bytes
  bytes=$(printf '%s' "$1" | wc -c)
  printf '%s' "$1"
  printf "\\x$(printf %02x "$bytes")\\x$2\\x$3\\x$4"
}
text_seed() {  # FONT NAME LINE...
  local font=$1 name=$2 k=0 line
  shift 2
  for line in "$@"; do
    k=$((k + 1))
    { cat "$font"; text_tail "$line" 00 13 00; } >"$text_seeds/$name-$k-20px"
    { cat "$font"; text_tail "$line" 00 0b 0a; } >"$text_seeds/$name-$k-12px"
  done
}
if [ -d "$shared" ]; then
  n=0
  while IFS= read -r -d '' file; do
    n=$((n + 1))
    { cat "$file"; text_tail "${hebrew_lines[0]}" 00 13 00; } >"$text_seeds/$n-20px"
    { cat "$file"; text_tail "${hebrew_lines[1]}" 00 0b 0a; } >"$text_seeds/$n-12px"
  done < <(find "$shared" -type f -size -1024k -print0 | sort -z)
fi
for font in /usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf \
            /usr/share/fonts/truetype/culmus/MiriamCLM-Book.ttf; do
  [ -f "$font" ] && text_seed "$font" "$(basename "$font" .ttf)" "${hebrew_lines[@]}"
done

# A run's time limit. fuzz_text's work grows with the glyphs of its line,
# each rendered in three modes after the size is set again, which reruns a
# TrueType font's setup program: on a font whose program runs to FreeType's
# limit of a million instructions, a line of 32 characters can take 9 s of
# processor time, more with every core busy (docs/fuzzing.md).
declare -A timeouts=([paint]=10 [resources]=10 [text]=30 [inputs]=10)

declare -A seeds=(
  [paint]="$paint_seeds $repo/tests/fuzz/paint $repo/tests/fuzz/regressions/paint"
  [resources]="$res_seeds $repo/tests/fuzz/resources $repo/tests/fuzz/regressions/resources"
  [text]="$text_seeds $repo/tests/fuzz/text $repo/tests/fuzz/regressions/text"
  [inputs]="$repo/tests/fuzz/inputs $repo/tests/fuzz/regressions/inputs"
)

status=0
summary=()
for target in ${GLYPHMERE_FUZZ_TARGETS:-paint resources text inputs}; do
  found=$build/found/$target
  findings=$build/findings/$target
  log=$build/fuzz_$target.log
  mkdir -p "$found"
  rm -rf "$findings" && mkdir -p "$findings"
  dirs=()
  for d in ${seeds[$target]}; do [ -d "$d" ] && dirs+=("$d"); done
  echo "== fuzz_$target: $seconds s on $jobs cores"
  # One worker a core, all on the same corpus folder (each takes up the
  # others' new inputs as it goes), each logging to its own file. A fixed
  # seed keeps CI runs alike.
  rm -f "$build"/fuzz-*.log
  set +e
  (cd "$build" &&
    "$build/tools/fuzz_$target" -jobs="$jobs" -workers="$jobs" -seed=1 \
      -max_total_time="$seconds" -timeout="${timeouts[$target]}" \
      -report_slow_units="${timeouts[$target]}" -rss_limit_mb=2048 \
      -malloc_limit_mb=1024 -close_fd_mask=1 -artifact_prefix="$findings/" \
      -print_final_stats=1 "$found" "${dirs[@]}" >"$log" 2>&1)
  rc=$?
  set -e
  mkdir -p "$build/logs/$target" && rm -f "$build/logs/$target"/*
  mv "$build"/fuzz-*.log "$build/logs/$target/" 2>/dev/null || true
  workers=("$build/logs/$target"/fuzz-*.log)
  runs=0; cov=0; time_max=1; errors=0
  for w in "${workers[@]}"; do
    [ -f "$w" ] || continue
    n=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$w" | tail -n 1)
    c=$(grep -oE ' cov: [0-9]+' "$w" | tail -n 1 | grep -oE '[0-9]+' || true)
    t=$(sed -nE 's/^Done [0-9]+ runs in ([0-9]+) second.*/\1/p' "$w" | tail -n 1)
    runs=$((runs + ${n:-0}))
    [ "${c:-0}" -gt "$cov" ] && cov=$c
    [ "${t:-0}" -gt "$time_max" ] && time_max=$t
    if grep -qE '^==[0-9]+==ERROR|^SUMMARY: |runtime error|out-of-memory|ERROR: libFuzzer' "$w"; then
      errors=$((errors + 1))
    fi
  done
  [ "$time_max" -gt 1 ] || time_max=$seconds
  rate=$((runs / time_max))
  per_core=$((rate / jobs))
  artifacts=$(find "$findings" -type f | wc -l)
  line="fuzz_$target: runs $runs, $rate runs/s ($per_core per core), coverage $cov edges, findings $artifacts"
  echo "$line"
  summary+=("$line")
  if [ "$rc" -ne 0 ] || [ "$artifacts" -ne 0 ] || [ "$errors" -ne 0 ] || [ "$runs" -eq 0 ]; then
    echo "fuzz_$target: FINDING, see $build/logs/$target and $findings" >&2
    grep -hE 'ERROR|SUMMARY|runtime error' "$build/logs/$target"/*.log | head -n 20 >&2 || true
    status=1
  fi
done
echo "== Fuzzing summary"
printf '%s\n' "${summary[@]}"
exit $status
