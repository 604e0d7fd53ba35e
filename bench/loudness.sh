#!/usr/bin/env bash
# The wavegain tool's EBU R128 analysis against loudgain's on the same album.
#
# Makes an album of TRACKS tracks with sox (44.1 kHz 16-bit stereo, music-like material), then
# times, alternately, RUNS times each after one warm-up run of both (the files stay in the
# page cache, so both read from memory):
#   A) `wavegain -a -e` (measuring only: integrated loudness per track and album, true peaks
#      4x oversampled, one file per core);
#   B) `loudgain -a -q -O` (the same measurement with the same library, one file after the
#      other; no tags written);
# and once each, for the figures beside them:
#   C) `wavegain -a` (ReplayGain 1, for comparison);
#   D) `wavegain -a -l LIST` with every track's gain and peak given, as a burn that takes the
#      files' own tags runs it: no file is read;
#   E) `wavegain -a -y -l LIST` on fresh copies, the same burn rewriting the files, against
#   F) `wavegain -a -y -e` on the same fresh copies, the burn measuring them first.
# It prints the median and minimum wall-clock and CPU (user + system) times of A and B, the
# single times of C to F, and whether A's median wall time is no more than B's (exit status 1
# when it is more).
#
# Usage: bench/loudness.sh [WAVEGAIN_BINARY]
#   RUNS=5            timed runs of A and B
#   TRACKS=12         tracks in the album
#   SECONDS_LONG=180  length of each track
#   WORK=DIR          scratch folder (default build-bench/loudness-bench); the album is kept there
#                     and reused while TRACKS and SECONDS_LONG stay the same
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
wavegain=${1:-$here/build-bench/wavegain}
RUNS=${RUNS:-5}
TRACKS=${TRACKS:-12}
SECONDS_LONG=${SECONDS_LONG:-180}
WORK=${WORK:-$here/build-bench/loudness-bench}

[[ -x $wavegain ]] || { echo "no wavegain at $wavegain (build it: cmake --build build-bench --target wavegain)" >&2; exit 2; }
for tool in sox loudgain; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

src=$WORK/album-$TRACKS-$SECONDS_LONG
copy=$WORK/copy
mkdir -p "$src"
list=()
for ((i = 1; i <= TRACKS; i++)); do
  name=$(printf '%02d_track.wav' "$i")
  if [[ ! -s $src/$name ]]; then
    echo "making $name ($SECONDS_LONG s)" >&2
    f=$((200 + 37 * i))
    sox -R -n -r 44100 -b 16 -c 2 "$src/$name" \
      synth "$SECONDS_LONG" pinknoise sine "$f"-$((f * 3)) sine $((f * 2)) \
      remix 1,2v0.6 1v0.5,3v0.6 tremolo 0.$((i % 9 + 1)) 40 gain -n -$((3 + i % 7)) 2>/dev/null
  fi
  list+=("$src/$name")
done
gains=$WORK/gains
: >"$gains"
for f in "${list[@]}"; do printf 'track -%d.%02d 0.9 %s\n' $((RANDOM % 6)) $((RANDOM % 100)) "$copy/$(basename "$f")" >>"$gains"; done
echo "album -3.00 0.95" >>"$gains"

TIMEFORMAT='%R %U %S'
timed() {  # COMMAND... -> "wall cpu"; the command's output goes to $WORK/last.out
  local t
  t=$({ time "$@" >"$WORK/last.out" 2>&1; } 2>&1) || { echo "failed: $*" >&2; cat "$WORK/last.out" >&2; exit 2; }
  awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' <<<"$t"
}
freshCopies() {
  rm -rf "$copy"
  mkdir -p "$copy"
  cp "${list[@]}" "$copy/"
  sync
}

cat "${list[@]}" >/dev/null
timed "$wavegain" -a -e "${list[@]}" >/dev/null
grep -q "WaveGain analysis completed: $TRACKS files measured" "$WORK/last.out" || {
  echo "wavegain did not finish cleanly:" >&2; cat "$WORK/last.out" >&2; exit 2; }
ours=$(grep -m1 -o 'album [-0-9.]* LUFS' "$WORK/last.out")
timed loudgain -a -q -O "${list[@]}" >/dev/null
theirs=$(awk -F'\t' '$1 == "Album" { print $2 }' "$WORK/last.out")

: >"$WORK/results"
for ((r = 1; r <= RUNS; r++)); do
  if ((r % 2)); then
    w=$(timed "$wavegain" -a -e "${list[@]}"); l=$(timed loudgain -a -q -O "${list[@]}")
  else
    l=$(timed loudgain -a -q -O "${list[@]}"); w=$(timed "$wavegain" -a -e "${list[@]}")
  fi
  echo "$w $l" >>"$WORK/results"
  echo "run $r: wavegain -e ${w% *} s wall, ${w#* } s CPU; loudgain ${l% *} s wall, ${l#* } s CPU" >&2
done
rg1=$(timed "$wavegain" -a "${list[@]}")
freshCopies
given=$(timed "$wavegain" -a -l "$gains" "$copy"/*.wav)
givenApply=$(timed "$wavegain" -a -y -d 3 -l "$gains" "$copy"/*.wav)
grep -q "album gain -3.00 dB applied" "$WORK/last.out" || { cat "$WORK/last.out" >&2; exit 2; }
freshCopies
measuredApply=$(timed "$wavegain" -a -y -d 3 -e "$copy"/*.wav)
rm -rf "$copy"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
minimum() { sort -g | head -n1; }
column() { awk -v c="$1" '{ print $c }' "$WORK/results"; }

audio=$((TRACKS * SECONDS_LONG))
echo
echo "EBU R128 album analysis: $TRACKS tracks, $((audio / 60)) min $((audio % 60)) s of audio, $RUNS runs each, $(nproc) cores"
echo "  album loudness: wavegain $ours, loudgain $theirs"
printf '                              %10s %10s\n' median min
printf '  wavegain -a -e wall         %9.3fs %9.3fs\n' "$(column 1 | median)" "$(column 1 | minimum)"
printf '  wavegain -a -e CPU          %9.3fs %9.3fs\n' "$(column 2 | median)" "$(column 2 | minimum)"
printf '  loudgain -a wall            %9.3fs %9.3fs\n' "$(column 3 | median)" "$(column 3 | minimum)"
printf '  loudgain -a CPU             %9.3fs %9.3fs\n' "$(column 4 | median)" "$(column 4 | minimum)"
printf '  wavegain -a (ReplayGain 1)  %9.3fs wall %9.3fs CPU\n' ${rg1}
printf '  wavegain -a -l (given)      %9.3fs wall %9.3fs CPU\n' ${given}
printf '  wavegain -a -y -l (given)   %9.3fs wall %9.3fs CPU  (rewriting with -d 3)\n' ${givenApply}
printf '  wavegain -a -y -e           %9.3fs wall %9.3fs CPU  (measuring and rewriting with -d 3)\n' ${measuredApply}
awk -v w="$(column 1 | median)" -v l="$(column 3 | median)" \
  'BEGIN { printf "  wavegain -e takes %.2f times loudgain'"'"'s wall time\n", w / l; exit !(w <= l) }'
