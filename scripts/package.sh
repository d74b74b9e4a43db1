#!/usr/bin/env bash
# Builds what a user installs and writes it to dist/: the Debian package of
# the Linux programs (glyphmere_<version>_amd64.deb, by CPack from a Release
# build for /usr) and the Windows program's zip (Glyphmere-<version>-win32.zip:
# the exe, the README, the licence and FreeType's licence, with Windows line
# ends). Then checks both: lintian on the package, and the packaged programs
# run from the unpacked package (tests/package/check_package.sh).
#   scripts/package.sh
set -euo pipefail
repo=$(realpath "$(dirname "$0")/..")
cd "$repo"
bash scripts/deps.sh package

build=$repo/build-package
windows_build=$repo/build-windows
dist=$repo/dist

echo "== Linux programs (Release, for /usr)"
# Debian's hardening flags (stack protector, fortified calls, read-only
# relocations, immediate binding), which lintian looks for in a package.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DGLYPHMERE_BUILD_TESTS=OFF -DGLYPHMERE_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

echo "== Windows program"
bash scripts/build-windows.sh "$windows_build"

mkdir -p "$dist"
deb=$dist/glyphmere_${version}_$(dpkg --print-architecture).deb
zip_file=$dist/Glyphmere-${version}-win32.zip
rm -f "$deb" "$zip_file"

echo "== Debian package"
cpack_dir=$build/cpack
rm -rf "$cpack_dir"
(cd "$build" && cpack -G DEB -B "$cpack_dir" >/dev/null)
mv "$cpack_dir/$(basename "$deb")" "$deb"

echo "== Windows zip"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# Text files with CR LF line ends, as Windows editors expect.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
cp "$windows_build/Glyphmere.exe" "$stage/Glyphmere.exe"
crlf README.md "$stage/README.txt"
crlf LICENSE "$stage/LICENSE.txt"
crlf "$windows_build/freetype-source/docs/FTL.TXT" "$stage/FTL.TXT"
# Every entry carries the time of the commit it was built from, not of the
# build, and no extra file attributes.
export TZ=UTC
stamp=$(git log -1 --format=%cd --date=format-local:%Y%m%d%H%M.%S 2>/dev/null ||
        date +%Y%m%d%H%M.%S)
touch -t "$stamp" "$stage"/*
(cd "$stage" && zip -q -X -D "$zip_file" Glyphmere.exe README.txt LICENSE.txt FTL.TXT)

echo "== lintian"
lintian --fail-on error --display-info "$deb" || {
  echo "package.sh: lintian reports errors in $deb" >&2
  exit 1
}

echo "== The packaged programs"
bash tests/package/check_package.sh "$deb" "$zip_file" "$version"

echo "Packages:"
ls -l "$deb" "$zip_file"
