#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian source and binary packages as Debian builds them: dpkg-buildpackage
# (debian/rules, Debian's build flags) over a fresh copy of the source tree, so nothing of a
# developer's build folders gets into the source package and the results do not land in the
# folder above the tree. What git tracks, and new files it does not ignore, are copied as
# they are now, committed or not.
#
#   scripts/build-package.sh [OUT]
#
# OUT (build-package/ by default) then holds the copy and, beside it, scorch_VERSION.dsc,
# scorch_VERSION.tar.xz, scorch_VERSION_ARCH.deb, its -dbgsym package, the .buildinfo and
# the .changes; scorch_VERSION_ARCH.deb is also copied into the tree's top folder.
# JOBS sets the build's parallel jobs; DEB_BUILD_OPTIONS is passed on (with nocheck the
# tests are neither built nor run, and the build profile nocheck is set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$(realpath -m "${1:-build-package}")
jobs=${JOBS:-$(nproc)}

version=$(dpkg-parsechangelog -S Version)
project_version=$(sed -n 's/^project(Scorch VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ "$version" != "$project_version" ]; then
  echo "build-package: debian/changelog is at $version, CMakeLists.txt at $project_version;" \
    "add a changelog entry for $project_version (dch -v $project_version)" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)

git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "build-package: $root is no git checkout; run dpkg-buildpackage -us -uc in it instead" >&2; exit 1; }

rm -rf "$out"
src="$out/scorch-$version"
mkdir -p "$src"
# Files deleted in the tree but still in git's index are left out.
while IFS= read -r -d '' f; do
  if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
done < <(git ls-files -z --cached --others --exclude-standard) | tar --null -T - -cf - | tar -xf - -C "$src"

# Without the tests their build dependencies are not needed either.
profiles=()
case " ${DEB_BUILD_OPTIONS:-} " in *" nocheck "*) profiles=(--build-profiles=nocheck) ;; esac
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc "${profiles[@]}")
cp "$out/scorch_${version}_${arch}.deb" "$root/"
echo "build-package: $root/scorch_${version}_${arch}.deb"
