#!/usr/bin/env bash
# Runs a test command on a copy of one program that lies in a folder other
# users cannot read, as a checkout in a home folder of mode 0700 does
# (/root/glyphmere/build/...). Every "@PROGRAM@" in the command is the copy.
#   tests/in_private_folder.sh PROGRAM -- COMMAND [ARGS...]
set -euo pipefail
program=$1
shift
[ "${1:-}" = "--" ] && shift
if [ ! -f "$program" ]; then
  # Nothing to copy: the command reports the missing program itself.
  exec "${@//@PROGRAM@/$program}"
fi
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
chmod 0700 "$private"
mkdir -p "$private/checkout/build"
copy="$private/checkout/build/$(basename "$program")"
cp "$program" "$copy"
chmod 0755 "$copy"
command=()
for argument in "$@"; do
  command+=("${argument//@PROGRAM@/$copy}")
done
"${command[@]}"
