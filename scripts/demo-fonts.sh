#!/usr/bin/env bash
# Fills a folder with the six font files the program opens, under their
# local names, copied from the fonts that scripts/demo-fonts.txt names.
set -euo pipefail
dest=${1:?usage: demo-fonts.sh FOLDER}
mkdir -p "$dest"
while read -r name path _; do
  case $name in '' | '#'*) continue ;; esac
  cp "$path" "$dest/$name"
done <"$(dirname "$0")/demo-fonts.txt"
