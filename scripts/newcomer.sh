#!/usr/bin/env bash
# A maintainer's check of the README's first two commands as a newcomer
# meets them: a clean Debian 12 root made with debootstrap (nothing in it
# but the minimal base and git, which cloning needs), the project cloned from
# this repository's committed HEAD into /root/glyphmere there (/root is mode
# 0700) with ../shared beside it, then `bash scripts/demo.sh` (no display)
# and `bash scripts/test.sh` run as root, as the README gives them. Prints
# each step's time and the verdicts, and exits 1 when either command failed.
#   sudo scripts/newcomer.sh [WORK]   (default: build-newcomer/; the root
#                                      is WORK/root, made anew each run)
# Needs root (debootstrap, chroot, mounts) and Debian's mirror; takes about
# as long as the test script on the machine plus some ten minutes of
# packages (bench/README.md has the last run's times).
set -euo pipefail
repo=$(realpath "$(dirname "$0")/..")
work=$(realpath -m "${1:-$repo/build-newcomer}")
root=$work/root
mirror=${GLYPHMERE_DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then
  echo "newcomer.sh: needs root (debootstrap, chroot and mounts)" >&2
  exit 77
fi
if ! command -v debootstrap >/dev/null; then
  apt-get install -y -qq debootstrap >/dev/null
fi

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT
bind() {
  mkdir -p "$root$2"
  mount "${@:3}" "$1" "$root$2"
  mounted+=("$root$2")
}

seconds() { date +%s; }
times=()
# timed WHAT LOG COMMAND...: the command's output into LOG, its time and
# exit code on the terminal and in the list printed at the end.
timed() {
  local what=$1 into=$2 began status
  shift 2
  began=$(seconds)
  status=0
  "$@" >>"$into" 2>&1 || status=$?
  times+=("$what: $(($(seconds) - began)) s, exit code $status")
  echo "== ${times[-1]}"
}
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

# A root left by a run that was killed may still have the host's /dev and
# this repository mounted in it: those go first, and the removal never
# leaves the root's own file system.
if [ -d "$root" ]; then
  mapfile -t targets < <(findmnt -rn -o TARGET | grep -F "$root/" | sort -r)
  for target in "${targets[@]}"; do
    umount -l "$target" || true
  done
  rm -rf --one-file-system "$root"
fi
mkdir -p "$work"
log=$work/newcomer.log
: >"$log"
: >"$work/demo.log"
: >"$work/test.log"
echo "== Debian 12 root in $root (debootstrap's output: $log)"
timed debootstrap "$log" debootstrap --variant=minbase bookworm "$root" "$mirror"
bind proc /proc -t proc
bind sysfs /sys -t sysfs
bind /dev /dev --rbind
bind tmpfs /tmp -t tmpfs
bind tmpfs /dev/shm -t tmpfs
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || true
in_root apt-get update -qq >>"$log" 2>&1
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq git ca-certificates >>"$log" 2>&1

echo "== The project cloned into /root/glyphmere, ../shared beside it"
bind "$repo" /mnt/source --bind -o ro
in_root git config --global --add safe.directory /mnt/source
in_root git clone -q /mnt/source /root/glyphmere
if [ -d "$repo/../shared" ]; then
  cp -rL "$repo/../shared" "$root/root/shared"
fi
chmod 0700 "$root/root"

status=0
timed "bash scripts/demo.sh" "$work/demo.log" \
  in_root bash -c 'cd /root/glyphmere && bash scripts/demo.sh'
grep -q ', exit code 0$' <<<"${times[-1]}" || status=1
timed "bash scripts/test.sh" "$work/test.log" \
  in_root bash -c 'cd /root/glyphmere && bash scripts/test.sh'
grep -q ', exit code 0$' <<<"${times[-1]}" || status=1

echo
printf '%s\n' "${times[@]}"
echo "== the test script's verdicts:"
grep -E '^== [^:]+: ' "$work/test.log" | tail -n 8 || true
echo "(the whole outputs: $work/demo.log, $work/test.log)"
exit "$status"
