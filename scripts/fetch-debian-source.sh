#!/usr/bin/env bash
# Puts one of Debian's own source packages, unpacked with Debian's patches,
# in DEST, and checks that each MARKER file is there in it. Does nothing
# when DEST already holds them.
#   scripts/fetch-debian-source.sh SOURCE BINARY DEST MARKER...
# SOURCE is the source package's name (freetype, harfbuzz); BINARY a binary
# package built from it whose installed version is asked for first, so that
# the tree matches the library the system has (else the newest source).
#
# apt only hands out sources of a repository that is listed as deb-src, so
# for the download a deb-src copy of the system's Debian repositories is
# listed for a moment and then removed again. Only that list is refreshed,
# the package lists of the system stay as they are.
set -euo pipefail

usage="usage: fetch-debian-source.sh SOURCE BINARY DEST MARKER..."
source_package=${1:?$usage}
binary_package=${2:?$usage}
dest=${3:?$usage}
: "${4:?$usage}"
shift 3
markers=("$@")
holds_markers() {
  local marker
  for marker in "${markers[@]}"; do [ -f "$1/$marker" ] || return 1; done
}
if holds_markers "$dest"; then
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

if ! command -v dpkg-source >/dev/null; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends dpkg-dev
fi

list_dir=/etc/apt/sources.list.d
work=$(mktemp -d)
src_list=""
cleanup() {
  [ -n "$src_list" ] && $sudo rm -f "$src_list"
  rm -rf "$work"
}
trap cleanup EXIT

# The deb-src twin of the Debian repositories: the deb822 file of a Debian 12
# installation, else the one-line entries of an older sources.list.
if [ -f "$list_dir/debian.sources" ]; then
  src_list=$list_dir/glyphmere-deb-src.sources
  sed -E 's/^Types:.*/Types: deb-src/' "$list_dir/debian.sources" >"$work/list"
elif [ -f /etc/apt/sources.list ] && grep -qE '^deb ' /etc/apt/sources.list; then
  src_list=$list_dir/glyphmere-deb-src.list
  sed -nE 's/^deb (.*)/deb-src \1/p' /etc/apt/sources.list >"$work/list"
else
  echo "fetch-debian-source.sh: no Debian apt source to copy" >&2
  exit 1
fi
$sudo cp "$work/list" "$src_list"

only_src=(-o "Dir::Etc::SourceList=$src_list" -o Dir::Etc::SourceParts=-
          -o APT::Get::List-Cleanup=0)
$sudo apt-get "${only_src[@]}" update -qq
# As root apt downloads as its sandbox user, which must be able to write here.
chmod 0777 "$work"
installed=$(dpkg-query -W -f='${source:Version}\n' "$binary_package" 2>/dev/null |
            head -n 1 || true)
(cd "$work" &&
  { { [ -n "$installed" ] &&
      apt-get "${only_src[@]}" source -qq "$source_package=$installed" 2>/dev/null; } ||
    apt-get "${only_src[@]}" source -qq "$source_package"; } >/dev/null)

tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$source_package-*" | head -n 1)
if [ -z "$tree" ] || ! holds_markers "$tree"; then
  echo "fetch-debian-source.sh: apt-get source gave no $source_package tree with ${markers[*]}" >&2
  exit 1
fi
mkdir -p "$(dirname "$dest")"
rm -rf "$dest"
mv "$tree" "$dest"
echo "$source_package source in $dest"
