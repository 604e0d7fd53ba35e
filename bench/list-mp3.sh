#!/usr/bin/env bash
# `scorch --list` of many MP3 files, against another build of scorch.
#
# Encodes one MP3 file of each kind (a minute of music-like material, an ID3v2 tag in
# front): as lame and ffmpeg write them by default (constant bit rate with an Info header,
# VBR with a Xing header), constant bit rate without any header frame (`lame -t`, as old
# encoders wrote it), and VBR without one (`lame -t -V 2`, the one kind whose frames are
# counted one by one). Copies FILES files of the first four kinds (taking turns) into one
# folder and FILES of the last into another, then lists each folder, and each kind alone,
# with both programs alternately (RUNS times each, after a warm-up of both, the files in the
# page cache). The list takes 101 tracks: the files after them are skipped unread. Prints
# the median and minimum CPU time (user and system) of both, the ratio of the medians and
# the median wall times; exits 1 when the CPU time ratio for the folder of today's kinds is
# above LIMIT. CPU time is what other work on a busy machine blurs least.
#
# Usage: bench/list-mp3.sh NEW_SCORCH OLD_SCORCH
#   RUNS=7 FILES=999 SECONDS_LONG=60 LIMIT=1.10
#   WORK=DIR   scratch folder (default build-bench/list-mp3); the files are kept there
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
new=${1:?usage: bench/list-mp3.sh NEW_SCORCH OLD_SCORCH}
old=${2:?usage: bench/list-mp3.sh NEW_SCORCH OLD_SCORCH}
RUNS=${RUNS:-7}
FILES=${FILES:-999}
SECONDS_LONG=${SECONDS_LONG:-60}
LIMIT=${LIMIT:-1.10}
WORK=${WORK:-$here/build-bench/list-mp3}

for program in "$new" "$old"; do
  [[ -x $program ]] || { echo "no scorch at $program" >&2; exit 2; }
done
for tool in sox lame; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

kinds=(cbr-info vbr-xing ffmpeg cbr-t)
src=$WORK/sources-$SECONDS_LONG
mkdir -p "$src"
wav=$src/source.wav
[[ -s $wav ]] || sox -D -n -r 44100 -c 2 -b 16 "$wav" synth "$SECONDS_LONG" pinknoise vol 0.2 \
  synth "$SECONDS_LONG" sine mix 200-900 tremolo 0.3 40
encode() {  # kind, out
  case $1 in
    ffmpeg) ffmpeg -nostdin -v error -y -i "$wav" -c:a libmp3lame -q:a 2 -metadata title=Title "$2" ;;
    *)
      local -A options=([cbr-info]="-b 192" [vbr-xing]="-V 2" [cbr-t]="-t -b 192" [vbr-t]="-t -V 2")
      # shellcheck disable=SC2086
      lame --quiet ${options[$1]} --add-id3v2 --tt "Title $1" --ta Bench --tl Album "$wav" "$2"
      ;;
  esac
}
for kind in "${kinds[@]}" vbr-t; do
  [[ -s $src/$kind.mp3 ]] || encode "$kind" "$src/$kind.mp3"
done

copies() {  # folder, kinds...
  local folder=$1 i kind
  shift
  local -a from=("$@")
  [[ -d $folder ]] && return
  echo "Copying $FILES files into $folder..." >&2
  mkdir -p "$folder.part"
  for ((i = 0; i < FILES; i++)); do
    kind=${from[i % ${#from[@]}]}
    cp "$src/$kind.mp3" "$(printf '%s.part/%04d %s.mp3' "$folder" "$i" "$kind")"
  done
  mv "$folder.part" "$folder"
}
list=$WORK/files-$FILES-$SECONDS_LONG
copies "$list" "${kinds[@]}"
walked=$WORK/vbr-t-$FILES-$SECONDS_LONG
copies "$walked" vbr-t

home=$WORK/home
mkdir -p "$home"
export SCORCH_HOME=$home

# "CPU WALL" seconds of one listing.
seconds() {  # program, files...
  local program=$1 TIMEFORMAT='%3U %3S %3R' took
  shift
  took=$( { time "$program" --list "$@" >/dev/null 2>&1; } 2>&1) || true
  awk -v t="$took" 'BEGIN {split(t, f, " "); printf "%.3f %.3f\n", f[1] + f[2], f[3]}'
}

median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
minimum() { sort -g | head -1; }

compare() {  # label, files...
  local label=$1 n a b
  shift
  seconds "$new" "$@" >/dev/null
  seconds "$old" "$@" >/dev/null
  local -a newCpu=() oldCpu=() newWall=() oldWall=()
  for ((n = 0; n < RUNS; n++)); do
    read -r a b < <(seconds "$old" "$@")
    oldCpu+=("$a")
    oldWall+=("$b")
    read -r a b < <(seconds "$new" "$@")
    newCpu+=("$a")
    newWall+=("$b")
  done
  local newMedian oldMedian
  newMedian=$(printf '%s\n' "${newCpu[@]}" | median)
  oldMedian=$(printf '%s\n' "${oldCpu[@]}" | median)
  ratio=$(awk -v a="$newMedian" -v b="$oldMedian" 'BEGIN {print (b > 0) ? a / b : 1}')
  printf '%-16s %4d files  CPU old %.3f s (min %.3f)  new %.3f s (min %.3f)  ratio %.3f;  wall old %.3f s  new %.3f s\n' \
    "$label" $# "$oldMedian" "$(printf '%s\n' "${oldCpu[@]}" | minimum)" "$newMedian" \
    "$(printf '%s\n' "${newCpu[@]}" | minimum)" "$ratio" "$(printf '%s\n' "${oldWall[@]}" | median)" \
    "$(printf '%s\n' "${newWall[@]}" | median)"
}

files=("$list"/*.mp3)
compare "today's kinds" "${files[@]}"
overall=$ratio
for kind in "${kinds[@]}"; do
  compare "$kind" "$list"/*" $kind.mp3"
done
compare "vbr-t (counted)" "$walked"/*.mp3
if awk -v r="$overall" -v l="$LIMIT" 'BEGIN {exit !(r > l)}'; then
  echo "--list of $FILES files of today's kinds takes $overall times as long as before (limit $LIMIT)" >&2
  exit 1
fi
