#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Puts the licence line "SPDX-License-Identifier: GPL-2.0-or-later" at the top of every
# source file that lacks it: C++ sources and headers ("// "), CMake files, shell and Python
# scripts, Makefiles and debian/rules ("# "; below a "#!" line and a Python coding line).
# A file that has the line is left as it is, so running it again changes nothing.
#
#   scripts/add-spdx.sh            every source file git knows of (new ones too)
#   scripts/add-spdx.sh FILE...    those files only
#   scripts/add-spdx.sh --check    changes nothing; names each source file that lacks
#                                  the line and exits 1 when there is one (make lint)
set -euo pipefail
cd "$(dirname "$0")/.."

readonly kLicence="SPDX-License-Identifier: GPL-2.0-or-later"

# The comment that opens the line in a file, or nothing for a file that is no source file.
comment_of() {
  local f=$1
  case "$f" in
    *.cpp | *.h) echo "//" ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py | Makefile | */Makefile | debian/rules) echo "#" ;;
    *)  # a script without an extension (tests/support/fake-cdrdao, .ci/run)
      case "${f##*/}" in
        *.*) ;;
        *) if [ -f "$f" ] && head -c 2 "$f" | grep -q '^#!'; then echo "#"; fi ;;
      esac ;;
  esac
}

has_line() { head -n 5 "$1" | grep -qF "$kLicence"; }

add_line() {  # file, comment
  local f=$1 comment=$2 after=0 tmp
  if head -n 1 "$f" | grep -q '^#!'; then after=1; fi
  # A Python coding declaration must stay on the first or second line.
  if [ "$comment" = "#" ] && sed -n "$((after + 1))p" "$f" | grep -Eq '^#.*coding[:=]'; then after=$((after + 1)); fi
  tmp=$(mktemp "$f.spdx.XXXXXX")
  {
    if [ "$after" -gt 0 ]; then head -n "$after" "$f"; fi
    echo "$comment $kLicence"
    tail -n +"$((after + 1))" "$f"
  } > "$tmp"
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
}

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard)
fi

lacking=0
for f in "${files[@]}"; do
  [ -f "$f" ] && [ ! -L "$f" ] || continue
  comment=$(comment_of "$f")
  [ -n "$comment" ] || continue
  has_line "$f" && continue
  if [ "$check" -eq 1 ]; then
    echo "$f: no \"$comment $kLicence\" line at its top (scripts/add-spdx.sh adds it)"
    lacking=1
  else
    add_line "$f" "$comment"
    echo "added: $f"
  fi
done
exit $lacking
