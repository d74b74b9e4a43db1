#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing
# Glyphmere need, skipping what is already there.
#   scripts/deps.sh demo   what the program and its demo fonts need
#   scripts/deps.sh test   all of it: tests, the Windows build, Wine and
#                          the packages
#   scripts/deps.sh package  what scripts/package.sh needs: the Windows
#                          build, the Debian package tools and zip
set -euo pipefail

want=(cmake ninja-build g++ pkg-config libfreetype-dev libharfbuzz-dev libpng-dev libdeflate-dev libicu-dev qt6-base-dev
      binutils-mingw-w64-i686 fonts-dejavu-core fonts-liberation2 culmus)
packaging=(g++-mingw-w64-i686 dpkg-dev lintian zip unzip git)
case "${1:-demo}" in
  test)
    want+=(googletest libgtest-dev libbenchmark-dev python3-fonttools
           fonts-noto-core xvfb xauth openbox
           chromium chromium-driver python3-selenium python3-freetype
           xdotool x11-utils imagemagick clang libclang-rt-14-dev
           libharfbuzz-bin hunspell-he
           wine wine32:i386 "${packaging[@]}") ;;
  package) want+=("${packaging[@]}") ;;
esac

missing=()
for package in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
# The package manager's own output goes to a log; a failure shows its end.
log=${GLYPHMERE_DEPS_LOG:-$(dirname "$0")/../build-logs/apt.log}
mkdir -p "$(dirname "$log")"
log=$(realpath "$log")
echo "Installing ${#missing[@]} Debian packages (apt-get's output: $log): ${missing[*]}"
if ! {
  case " ${missing[*]} " in
    *":i386 "*)
      foreign=$(dpkg --print-foreign-architectures)
      grep -qx i386 <<<"$foreign" || $sudo dpkg --add-architecture i386 ;;
  esac
  $sudo apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
} >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "deps.sh: installing the packages failed; apt-get's output is in $log" >&2
  exit 1
fi
