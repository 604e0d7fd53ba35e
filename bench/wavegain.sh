#!/usr/bin/env bash
# The wavegain tool against the time it takes just to read the same files.
#
# Makes an album of ten tracks with sox (44.1 kHz 16-bit stereo, music-like material), then
# times, alternately, RUNS times each after one warm-up run of both:
#   A) `wavegain -a -y -d 3` on fresh copies of the album (the burn's default: album gain,
#      medium noise shaping), which reads every file twice (analysis, then the rewrite) and
#      writes it once;
#   B) `sox FILE -n` over the same files one after another, which only reads and decodes them;
#   C) `wavegain -a` alone (measuring, no rewrite), which shows how much of A is libreplaygain's
#      analysis: one process, one file after the other, as the album gain needs.
# It prints the median and minimum wall-clock and CPU (user + system) times of all three.
#
# Usage: bench/wavegain.sh [WAVEGAIN_BINARY]
#   RUNS=5          timed runs of each
#   TRACKS=10       tracks in the album
#   SECONDS_LONG=240  length of each track
#   WORK=DIR        scratch folder (default build-bench/wavegain-bench); the album is kept there and
#                   reused while TRACKS and SECONDS_LONG stay the same
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
wavegain=${1:-$here/build-bench/wavegain}
RUNS=${RUNS:-5}
TRACKS=${TRACKS:-10}
SECONDS_LONG=${SECONDS_LONG:-240}
WORK=${WORK:-$here/build-bench/wavegain-bench}

[[ -x $wavegain ]] || { echo "no wavegain at $wavegain (build it: cmake --build build-bench --target wavegain)" >&2; exit 2; }
command -v sox >/dev/null || { echo "sox is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }

src=$WORK/album-$TRACKS-$SECONDS_LONG
copy=$WORK/copy
mkdir -p "$src"
list=()
for ((i = 1; i <= TRACKS; i++)); do
  name=$(printf '%02d_track.wav' "$i")
  if [[ ! -s $src/$name ]]; then
    echo "making $name ($SECONDS_LONG s)" >&2
    f=$((200 + 37 * i))
    sox -n -r 44100 -b 16 -c 2 "$src/$name" \
      synth "$SECONDS_LONG" pinknoise sine "$f"-$((f * 3)) sine $((f * 2)) \
      remix 1,2v0.6 1v0.5,3v0.6 tremolo 0.$((i + 1)) 40 gain -n -$((3 + i % 7))
  fi
  list+=("$src/$name")
done

TIMEFORMAT='%R %U %S'
# Each run starts from fresh copies with the disk written back, so that no run pays for
# another's writes.
runWaveGain() {  # -> "wall cpu"
  rm -rf "$copy"
  mkdir -p "$copy"
  cp "${list[@]}" "$copy/"
  sync
  local t
  t=$({ time "$wavegain" -a -y -d 3 "$copy"/*.wav >"$WORK/wavegain.out" 2>&1; } 2>&1) || {
    echo "wavegain failed:" >&2; cat "$WORK/wavegain.out" >&2; exit 2; }
  awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' <<<"$t"
}
runSox() {  # -> "wall cpu"
  rm -rf "$copy"
  mkdir -p "$copy"
  cp "${list[@]}" "$copy/"
  sync
  local t
  t=$({ time for f in "$copy"/*.wav; do sox "$f" -n; done; } 2>&1)
  awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' <<<"$t"
}

runMeasure() {  # -> "wall cpu"
  local t
  t=$({ time "$wavegain" -a "${list[@]}" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' <<<"$t"
}

runWaveGain >/dev/null
runSox >/dev/null
grep -q "WaveGain processing completed: $TRACKS files" "$WORK/wavegain.out" || {
  echo "wavegain did not finish cleanly:" >&2; cat "$WORK/wavegain.out" >&2; exit 2; }

: >"$WORK/results"
for ((r = 1; r <= RUNS; r++)); do
  if ((r % 2)); then
    w=$(runWaveGain); s=$(runSox)
  else
    s=$(runSox); w=$(runWaveGain)
  fi
  m=$(runMeasure)
  echo "$w $s $m" >>"$WORK/results"
  echo "run $r: wavegain ${w% *} s wall, ${w#* } s CPU; sox ${s% *} s wall, ${s#* } s CPU;" \
    "measuring alone ${m% *} s wall, ${m#* } s CPU" >&2
done
rm -rf "$copy"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
minimum() { sort -g | head -n1; }
column() { awk -v c="$1" '{ print $c }' "$WORK/results"; }

audio=$((TRACKS * SECONDS_LONG))
bytes=$(stat -c %s "${list[@]}" | awk '{ s += $1 } END { printf "%.0f", s / 1048576 }')
echo
echo "wavegain -a -y -d 3: $TRACKS tracks, $((audio / 60)) min $((audio % 60)) s of audio ($bytes MiB), $RUNS runs each, $(nproc) cores"
printf '                      %10s %10s\n' median min
printf '  wavegain wall       %9.3fs %9.3fs\n' "$(column 1 | median)" "$(column 1 | minimum)"
printf '  wavegain CPU        %9.3fs %9.3fs\n' "$(column 2 | median)" "$(column 2 | minimum)"
printf '  sox read-only wall  %9.3fs %9.3fs\n' "$(column 3 | median)" "$(column 3 | minimum)"
printf '  sox read-only CPU   %9.3fs %9.3fs\n' "$(column 4 | median)" "$(column 4 | minimum)"
printf '  measuring alone wall%9.3fs %9.3fs\n' "$(column 5 | median)" "$(column 5 | minimum)"
printf '  measuring alone CPU %9.3fs %9.3fs\n' "$(column 6 | median)" "$(column 6 | minimum)"
awk -v w="$(column 1 | median)" -v s="$(column 3 | median)" -v a="$audio" \
  'BEGIN { printf "  wavegain takes %.2f times sox'"'"'s reading time; %.0f times faster than real time\n", w / s, a / w }'
