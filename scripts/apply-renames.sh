#!/usr/bin/env bash
# Applies scripts/renames.txt to the files named, in place: code written with the old names
# (before the naming clean-up) takes the new ones. Usage: scripts/apply-renames.sh FILE...
# A plain pair "Old new" replaces the word Old everywhere, strings and comments included;
# a member pair "Type::Old new" replaces Type::Old, .Old and ->Old. Look over the diff.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
table="$here/renames.txt"
[ $# -gt 0 ] || { echo "usage: $0 FILE..." >&2; exit 2; }

script=()
while read -r old new rest; do
  case "$old" in ''|'#'*) continue ;; esac
  [ -n "$new" ] || { echo "$table: no new name for $old" >&2; exit 1; }
  if [[ "$old" == *::* ]]; then
    type="${old%%::*}" member="${old##*::}"
    script+=(-e "s/\\b${type}::${member}\\b/${type}::${new}/g"
             -e "s/\\.${member}\\b/.${new}/g"
             -e "s/->${member}\\b/->${new}/g")
  else
    script+=(-e "s/\\b${old}\\b/${new}/g")
  fi
done < "$table"

sed -i -E "${script[@]}" "$@"
