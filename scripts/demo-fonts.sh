#!/usr/bin/env bash
# Fills a folder with the six font files the program opens, under their
# local names. The real three implementations of the typeface are not ours
# to ship, so the demo uses Hebrew fonts from Debian's packages as stand-ins:
#   Win  = Liberation Sans,  Ros = Culmus Miriam,  Wine = DejaVu Sans.
set -euo pipefail
dest=${1:?usage: demo-fonts.sh FOLDER}
fonts=/usr/share/fonts/truetype
mkdir -p "$dest"
cp "$fonts/liberation2/LiberationSans-Regular.ttf" "$dest/win-tahoma.ttf"
cp "$fonts/liberation2/LiberationSans-Bold.ttf" "$dest/win-tahomabd.ttf"
cp "$fonts/culmus/MiriamCLM-Book.ttf" "$dest/ros-tahoma.ttf"
cp "$fonts/culmus/MiriamCLM-Bold.ttf" "$dest/ros-tahomabd.ttf"
cp "$fonts/dejavu/DejaVuSans.ttf" "$dest/wine-tahoma.ttf"
cp "$fonts/dejavu/DejaVuSans-Bold.ttf" "$dest/wine-tahomabd.ttf"
