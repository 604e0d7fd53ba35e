#!/usr/bin/env bash
# Checks that includes run one way: from a folder only to itself and the folders on the floors
# below it, and inside a folder from gui/ to core/ to model/ (a reader folder counts as model),
# never back up. Prints each include that runs the wrong way and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# Bottom floor first.
floors=(platform readers tools texts disc settings runner import burn drive cueeditor extras app)

floor_of() {
  local i
  for i in "${!floors[@]}"; do [ "${floors[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}
tier_of() {  # model 0, core 1, gui 2; files directly in a folder (readers/, app/main.cpp) by kind
  case "$1" in
    */model/*) echo 0 ;;
    */core/*) echo 1 ;;
    */gui/*) echo 2 ;;
    app/main.cpp) echo 3 ;;
    tools/wavegain/*) echo 1 ;;
    *) echo 0 ;;
  esac
}

bad=0
while IFS= read -r file; do
  from=${file%%/*}
  from_floor=$(floor_of "$from")
  [ "$from_floor" -ge 0 ] || continue
  from_tier=$(tier_of "$file")
  while IFS= read -r target; do
    to=${target%%/*}
    to_floor=$(floor_of "$to")
    [ "$to_floor" -ge 0 ] || continue
    to_tier=$(tier_of "$target")
    if [ "$to_floor" -gt "$from_floor" ]; then
      echo "$file includes $target: $to/ is on a floor above $from/"
      bad=1
    elif [ "$to_tier" -gt "$from_tier" ]; then
      echo "$file includes $target: a lower tier includes a higher one"
      bad=1
    fi
  done < <(sed -n 's/^#include "\([a-z]*\/[^"]*\)".*/\1/p' "$file")
done < <(git ls-files -- '*.h' '*.cpp' | grep -E "^($(IFS='|'; echo "${floors[*]}"))/")
exit $bad
