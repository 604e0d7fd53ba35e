#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Tries the Debian package on a clean Debian system, as a user meets it: in ROOT, a system
# root made with debootstrap (as root: `debootstrap bookworm ROOT http://deb.debian.org/debian`),
# it installs the package with `apt-get install ./scorch_VERSION_ARCH.deb`, which brings what
# it depends on and recommends, and tries the program as an ordinary user with only that
# (scripts/try-installed.sh, the window on Qt's offscreen platform); then it installs what a
# desktop adds (man-db, Xvfb and xwininfo) and tries the man pages and the window on a real
# X display; last it purges the package and everything installed with it and checks that the
# root holds the very packages it held before and no file of the package.
#
#   scripts/try-package-in-root.sh ROOT [scorch_VERSION_ARCH.deb]
#
# Needs root and the network (apt in ROOT). ROOT's /proc, /sys and /dev are mounted for the
# time of the trial.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: scripts/try-package-in-root.sh ROOT [scorch_VERSION_ARCH.deb]" >&2; exit 2; }
root=$(realpath "$1")
here=$(cd "$(dirname "$0")/.." && pwd)
version=$(cd "$here" && dpkg-parsechangelog -S Version)
deb=$(realpath "${2:-$here/scorch_${version}_$(dpkg --print-architecture).deb}")
[ "$(id -u)" -eq 0 ] || { echo "try-package-in-root: chroot needs root" >&2; exit 1; }
[ -f "$deb" ] || { echo "try-package-in-root: no $deb (make package makes it)" >&2; exit 1; }
[ -x "$root/usr/bin/apt-get" ] && [ -f "$root/etc/debian_version" ] ||
  { echo "try-package-in-root: $root is no Debian root (debootstrap makes one)" >&2; exit 1; }

fail() { echo "try-package-in-root: FAILED: $*" >&2; exit 1; }
mounted=()
cleanup() {
  local rc=$? m
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    m=${mounted[$i]}
    umount "$m" 2>/dev/null || umount -l "$m" || true
  done
  rm -rf "$root/tmp/trial"
  exit $rc
}
trap cleanup EXIT
for m in proc sys dev dev/pts; do
  mountpoint -q "$root/$m" && continue
  case $m in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount -t sysfs sysfs "$root/sys" ;;
    dev) mount --bind /dev "$root/dev" ;;
    dev/pts) mount --bind /dev/pts "$root/dev/pts" ;;
  esac
  mounted+=("$root/$m")
done
[ -f "$root/etc/resolv.conf" ] || cp /etc/resolv.conf "$root/etc/resolv.conf"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }
packages() { in_root dpkg-query -W -f='${binary:Package} ${Version}\n' | LC_ALL=C sort; }

rm -rf "$root/tmp/trial"
mkdir -p "$root/tmp/trial"
cp "$deb" "$root/tmp/trial/"
cp "$here/scripts/try-installed.sh" "$root/tmp/trial/"
chmod 755 "$root/tmp/trial"
name=$(basename "$deb")

in_root apt-get update -q
packages > "$root/tmp/trial/before"
echo "== the clean root: $(wc -l < "$root/tmp/trial/before") packages"

echo "== apt-get install ./$name"
in_root sh -c "cd /tmp/trial && apt-get install -y -q ./$name"
packages > "$root/tmp/trial/with-scorch"
brought=$(LC_ALL=C comm -13 "$root/tmp/trial/before" "$root/tmp/trial/with-scorch" | wc -l)
echo "== installed: scorch and $((brought - 1)) packages it depends on or recommends"

# An ordinary user of the system, with a login home of its own.
in_root sh -c 'id trial >/dev/null 2>&1 || useradd --create-home --shell /bin/bash trial'
as_trial() { in_root runuser -u trial -- env HOME=/home/trial "$@"; }

echo "== as installed, the window on Qt's offscreen platform"
as_trial bash /tmp/trial/try-installed.sh --offscreen --no-man "$version" || fail "the program as installed"

echo "== with man-db, Xvfb and xwininfo"
in_root apt-get install -y -q --no-install-recommends man-db xvfb xauth x11-utils
as_trial bash /tmp/trial/try-installed.sh "$version" || fail "the man pages or the window under Xvfb"

echo "== removed"
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sed 's| -> .*||')
in_root apt-get purge -y -q scorch man-db xvfb xauth x11-utils
# By default apt keeps what a package of the clean root recommends or suggests (systemd
# recommends dbus, for one) even when only the trial brought it; the root is to be as it was.
in_root apt-get autoremove --purge -y -q -o APT::AutoRemove::RecommendsImportant=false \
  -o APT::AutoRemove::SuggestsImportant=false
left=$(while read -r f; do if [ -e "$root$f" ] || [ -L "$root$f" ]; then echo "$f"; fi; done <<<"$files")
[ -z "$left" ] || fail "files left after removal: $left"
for d in /usr/share/scorch /usr/libexec/scorch /usr/share/doc/scorch; do
  [ ! -e "$root$d" ] || fail "$d left after removal"
done
packages > "$root/tmp/trial/after"
if ! diff -u "$root/tmp/trial/before" "$root/tmp/trial/after"; then
  fail "the root's packages differ from before the trial"
fi
in_root userdel --remove trial 2>/dev/null || true
echo "try-package-in-root: installed with $brought packages, tried, and removed with all of them;" \
  "none of the package's $(wc -l <<<"$files") files is left"
