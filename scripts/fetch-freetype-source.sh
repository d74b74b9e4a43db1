#!/usr/bin/env bash
# Puts Debian's own FreeType source package, unpacked with Debian's patches,
# in DEST (DEST/CMakeLists.txt is FreeType's), for the Windows build, where
# Debian ships no MinGW FreeType, and for the fuzz build; the version of the
# installed FreeType when the archive still has it, so that both programs
# rasterise with the same code. Does nothing when DEST already holds it.
set -euo pipefail
dest=${1:?usage: fetch-freetype-source.sh DEST}
exec bash "$(dirname "$0")/fetch-debian-source.sh" freetype libfreetype6 "$dest" \
  CMakeLists.txt include/freetype/freetype.h
