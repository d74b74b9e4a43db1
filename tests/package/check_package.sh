#!/usr/bin/env bash
# Checks the packages a user installs: the Debian package unpacked with
# dpkg-deb (its files, its control fields, its documents, and its programs
# run from the unpacked tree) and the Windows zip (its four files, their
# line ends, the version resource in the exe).
#   check_package.sh DEB ZIP VERSION
# Exits 77 (skipped) when DEB has not been built (scripts/package.sh).
set -uo pipefail

deb=${1:?usage: check_package.sh DEB ZIP VERSION}
zip_file=${2:?usage: check_package.sh DEB ZIP VERSION}
version=${3:?usage: check_package.sh DEB ZIP VERSION}
if [ ! -f "$deb" ]; then
  echo "no package $deb (scripts/package.sh makes it): skipped"
  exit 77
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- The Debian package's files: the programs, the manual pages and the
# documents, nothing else (no tests, benchmarks or tools).
root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x $deb" >&2; exit 1; }
doc=usr/share/doc/glyphmere
expected_files="usr/bin/glyphmere
usr/bin/glyphmere-sheet
$doc/LICENSE
$doc/README.md
$doc/THIRD-PARTY-NOTICES
$doc/changelog.gz
$doc/copyright
usr/share/man/man1/glyphmere-sheet.1.gz
usr/share/man/man1/glyphmere.1.gz"
actual_files=$(cd "$root" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[ "$actual_files" = "$(LC_ALL=C sort <<<"$expected_files")" ] ||
  fail "package files differ:"$'\n'"$(diff <(LC_ALL=C sort <<<"$expected_files") <(echo "$actual_files"))"

# ---- Control fields. Depends must name the package of every shared
# library the two programs load directly, as dpkg-shlibdeps would find it:
# here each NEEDED entry is resolved on this system and looked up with dpkg.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = glyphmere ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
depends_names=$(tr ',|' '\n\n' <<<"$depends" | awk 'NF { print $1 }')
for program in glyphmere glyphmere-sheet; do
  for library in $(readelf -d "$root/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$root/usr/bin/$program" | awk -v l="$library" '$1 == l { print $3 }')
    [ -n "$path" ] || { fail "$program: $library not found on this system"; continue; }
    owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || owner=$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || { fail "$program: no package owns $path"; continue; }
    grep -qxF "$owner" <<<"$depends_names" ||
      fail "$program needs $library of $owner, which Depends lacks: $depends"
  done
done

# ---- The programs are stripped (no symbol table left).
for program in glyphmere glyphmere-sheet; do
  # Each producer's output is read whole before it is searched: under
  # pipefail, a grep -q that stops early makes its producer die of SIGPIPE.
  sections=$(readelf -S "$root/usr/bin/$program")
  if grep -q '\.symtab' <<<"$sections"; then
    fail "$program is not stripped"
  fi
done

# ---- Compressed documents: gzip -9n, i.e. no file name (FLG bit 3) and a
# zero time stamp in the header, and the text each must carry.
for gz in usr/share/man/man1/glyphmere.1.gz usr/share/man/man1/glyphmere-sheet.1.gz $doc/changelog.gz; do
  [ -f "$root/$gz" ] || continue  # reported by the file list above
  header=$(od -An -tx1 -N8 "$root/$gz" | tr -d ' \n')
  [ "${header:0:4}" = 1f8b ] || { fail "$gz is not gzip"; continue; }
  flags=$((0x${header:6:2}))
  [ $((flags & 8)) -eq 0 ] || fail "$gz keeps its file name"
  [ "${header:8:8}" = 00000000 ] || fail "$gz keeps a time stamp"
done
for page in glyphmere glyphmere-sheet; do
  manual=$root/usr/share/man/man1/$page.1.gz
  [ -f "$manual" ] || continue
  text=$(zcat "$manual")
  warnings=$(groff -man -Tutf8 -ww -z <<<"$text" 2>&1)
  [ -z "$warnings" ] || fail "$page.1: groff warns: $warnings"
  for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" "SEE ALSO"; do
    grep -q "^\.SH \"\?$section\"\?$" <<<"$text" || fail "$page.1 has no $section section"
  done
done
# Every option the sheet's --help lists has an entry in its manual page.
help=$("$root/usr/bin/glyphmere-sheet" --help 2>/dev/null)
entries=$(zcat "$root/usr/share/man/man1/glyphmere-sheet.1.gz" | sed 's/\\-/-/g')
for option in $(grep -oE '^  --[a-z-]+' <<<"$help"); do
  grep -q "^\.BI\? $option" <<<"$entries" ||
    fail "glyphmere-sheet.1 does not describe $option"
done
changelog=$(zcat "$root/$doc/changelog.gz" | dpkg-parsechangelog -l- -SVersion 2>&1)
[ "$changelog" = "$version" ] || fail "changelog.gz: version '$changelog', not $version"
head -n 1 "$root/$doc/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
grep -q 'Portions of this software are copyright © [0-9]\{4\} The FreeType' "$root/$doc/THIRD-PARTY-NOTICES" ||
  fail "THIRD-PARTY-NOTICES lacks FreeType's credit line"
grep -q 'IN NO EVENT SHALL THE COPYRIGHT HOLDER BE LIABLE' "$root/$doc/THIRD-PARTY-NOTICES" ||
  fail "THIRD-PARTY-NOTICES lacks HarfBuzz's licence"

# ---- The packaged programs run: in an empty folder, with an empty Windows
# directory, no font opens and both end at the first face, "Win" regular.
empty=$work/empty
windir=$work/windir
mkdir -p "$empty" "$windir"
# The dialog names the failed call; the sheet says in one line which file,
# where and why, the dialog's message after it.
missing=$(perl -MPOSIX -e 'print strerror(2)')
sheet_message="glyphmere-sheet: cannot open win-tahoma.ttf in the current folder: $missing; nor tahoma.ttf in $windir/Fonts: $missing (FT_New_Face (Win))"
# clang-format off
#        program           expected message    arguments
cases=("glyphmere          dialog              "
       "glyphmere-sheet    sheet               --sizes 12")
# clang-format on
for entry in "${cases[@]}"; do
  read -r program kind arguments <<<"$entry"
  expected='FT_New_Face (Win)'
  [ "$kind" = sheet ] && expected=$sheet_message
  (cd "$empty" && env WINDIR="$windir" QT_QPA_PLATFORM=offscreen \
    "$root/usr/bin/$program" $arguments >"$work/out" 2>"$work/err")
  code=$?
  [ "$code" -eq 2 ] || fail "$program in an empty folder: exit code $code, not 2 ($(cat "$work/err"))"
  printf '%s\n' "$expected" | cmp -s - "$work/err" ||
    fail "$program in an empty folder: standard error $(od -c "$work/err" | head -n 3)"
done
"$root/usr/bin/glyphmere-sheet" --help >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 0 ] || fail "glyphmere-sheet --help: exit code $code"
first=$(head -n 1 "$work/out")
[ "$first" = 'Usage: glyphmere-sheet [options] [FILE...]' ] ||
  fail "glyphmere-sheet --help: $first"

# ---- The Windows zip: exactly its four files, the texts with CR LF line
# ends, the README with FreeType's credit, FreeType's licence as the notices
# carry it, and the exe's version resource (UTF-16 strings) with VERSION.
if [ ! -f "$zip_file" ]; then
  fail "no zip $zip_file"
else
  listing=$(unzip -Z1 "$zip_file" | LC_ALL=C sort)
  [ "$listing" = "$(printf '%s\n' FTL.TXT Glyphmere.exe LICENSE.txt README.txt)" ] ||
    fail "zip holds: $(echo $listing)"
  unpacked=$work/zip
  unzip -q "$zip_file" -d "$unpacked"
  for text in README.txt LICENSE.txt FTL.TXT; do
    # A missing file is reported by the listing above.
    [ -f "$unpacked/$text" ] || continue
    lines=$(wc -l <"$unpacked/$text")
    crlf_lines=$(grep -c $'\r$' "$unpacked/$text")
    [ "$lines" -gt 0 ] && [ "$lines" -eq "$crlf_lines" ] ||
      fail "$text: $crlf_lines of $lines lines end in CR LF"
  done
  grep -q 'Portions of this software are copyright © [0-9]\{4\} The FreeType' "$unpacked/README.txt" ||
    fail "README.txt lacks FreeType's credit line"
  tr -d '\r' <"$unpacked/FTL.TXT" >"$work/ftl" 2>/dev/null
  grep -q 'The FreeType Project LICENSE' "$work/ftl" || fail "FTL.TXT is not the FreeType License"
  python3 - "$work/ftl" "$root/$doc/THIRD-PARTY-NOTICES" <<'PY' || fail "THIRD-PARTY-NOTICES does not hold FTL.TXT as shipped"
import sys
licence, notices = (open(p, encoding="utf-8").read() for p in sys.argv[1:])
sys.exit(0 if licence.strip() in notices else 1)
PY
  [ "$(head -c 2 "$unpacked/Glyphmere.exe")" = MZ ] || fail "Glyphmere.exe is not a Windows program"
  resource=$(strings -el "$unpacked/Glyphmere.exe")
  for expected in ProductName Glyphmere FileVersion ProductVersion LegalCopyright FileDescription "$version"; do
    grep -qx "$expected" <<<"$resource" || fail "Glyphmere.exe: no version string '$expected'"
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures package checks failed" >&2
  exit 1
fi
echo "package checks passed: $(basename "$deb"), $(basename "$zip_file")"
