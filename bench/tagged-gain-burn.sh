#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A burn that takes its album gain from the files' ReplayGain tags, against the same burn
# measuring the album and against one without ReplayGain.
#
# Encodes an album of TRACKS FLAC files (music-like material, 44.1 kHz stereo) and tags it
# with `metaflac --add-replay-gain`, then runs, alternately, RUNS times each after a warm-up,
# `scorch --burn` with the stand-in writer (tests/support/fake-cdrdao):
#   A) ReplayGain off;
#   B) album ReplayGain measured by EBU R128 (Loudness=1);
#   C) album ReplayGain from the tags (Loudness=2).
# Dither is off in B and C, so the rewriting costs the same in both. Each run's wall-clock
# time and CPU time (scorch and everything it ran) are taken. The analysis is what B spends
# beyond C; C beyond A is the rewriting alone. C must measure nothing: its log must show a
# given gain for every file and no R128 figures, else the script fails (exit status 1).
#
# Usage: bench/tagged-gain-burn.sh [SCORCH_BINARY]
#   RUNS=5            timed runs of each
#   TRACKS=12         tracks in the album
#   SECONDS_LONG=180  length of each track
#   WORK=DIR          scratch folder (default build-bench/tagged-gain-burn); the album is kept
#   TEMP=DIR          the temporary folder the burns decode into (default WORK/temp)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
scorch=${1:-$here/build-bench/scorch}
RUNS=${RUNS:-5}
TRACKS=${TRACKS:-12}
SECONDS_LONG=${SECONDS_LONG:-180}
WORK=${WORK:-$here/build-bench/tagged-gain-burn}

[[ -x $scorch ]] || { echo "no scorch at $scorch (build it: cmake --build build-bench --target scorch wavegain)" >&2; exit 2; }
[[ -x $(dirname "$scorch")/wavegain ]] || { echo "no wavegain beside $scorch" >&2; exit 2; }
for tool in sox flac metaflac; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

src=$WORK/album-$TRACKS-$SECONDS_LONG
mkdir -p "$src"
list=()
for ((i = 1; i <= TRACKS; i++)); do
  name=$(printf '%02d_track.flac' "$i")
  if [[ ! -s $src/$name ]]; then
    echo "encoding $name ($SECONDS_LONG s)" >&2
    f=$((200 + 37 * i))
    sox -n -r 44100 -b 16 -c 2 "$src/tmp.wav" \
      synth "$SECONDS_LONG" pinknoise sine "$f"-$((f * 3)) sine $((f * 2)) \
      remix 1,2v0.6 1v0.5,3v0.6 tremolo 0.$((i + 1)) 40 gain -n -$((3 + i % 7))
    flac -s -f -o "$src/$name" "$src/tmp.wav"
    rm -f "$src/tmp.wav"
  fi
  list+=("$src/$name")
done
metaflac --remove-replay-gain "${list[@]}"
metaflac --add-replay-gain "${list[@]}"

temp=${TEMP:-$WORK/temp}
mkdir -p "$temp"
for kind in plain measured tagged; do
  home=$WORK/home-$kind
  mkdir -p "$home"
  cp "$here/tests/support/fake-cdrdao" "$home/cdrdao"
  chmod +x "$home/cdrdao"
  {
    echo '[Scorch]'
    echo 'Writer=/dev/sr0'
    echo 'Speed=24'
    echo "Temp=$temp"
    echo '[Pre-Processing]'
    if [[ $kind == plain ]]; then echo 'ReplayGain=False'; else echo 'ReplayGain=True'; fi
    echo 'ReplayGainType=0'
    echo 'AlbumDither=False'
    if [[ $kind == tagged ]]; then echo 'Loudness=2'; else echo 'Loudness=1'; fi
    echo 'UntaggedLoudness=1'
  } >"$home/scorch.ini"
done

TIMEFORMAT='%R %U %S'
runBurn() {  # kind -> "wall cpu"
  local kind=$1 t
  rm -rf "$temp"/scorch-*
  sync
  t=$({ time SCORCH_HOME=$WORK/home-$kind "$scorch" --burn "${list[@]}" >"$WORK/$kind.out" 2>"$WORK/$kind.err"; } 2>&1) || {
    echo "scorch --burn ($kind) failed:" >&2; cat "$WORK/$kind.err" >&2; exit 2; }
  awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' <<<"$t"
}

for kind in plain measured tagged; do runBurn $kind >/dev/null; done
given=$(grep -c "Recommended Album Gain: .* (given)" "$WORK/tagged.err" || true)
if [[ $given -ne $TRACKS ]] || grep -q "EBU R128:" "$WORK/tagged.err"; then
  echo "the burn with tags measured (or gave no gain to) some file:" >&2; cat "$WORK/tagged.err" >&2; exit 1
fi
grep -q "Album gain from the files' tags" "$WORK/tagged.err" || { echo "no gain from the tags:" >&2; cat "$WORK/tagged.err" >&2; exit 1; }
grep -q "EBU R128: album" "$WORK/measured.err" || { echo "the measured burn measured nothing:" >&2; cat "$WORK/measured.err" >&2; exit 2; }

: >"$WORK/results"
for ((r = 1; r <= RUNS; r++)); do
  case $((r % 3)) in
    1) a=$(runBurn plain); b=$(runBurn measured); c=$(runBurn tagged) ;;
    2) c=$(runBurn tagged); a=$(runBurn plain); b=$(runBurn measured) ;;
    0) b=$(runBurn measured); c=$(runBurn tagged); a=$(runBurn plain) ;;
  esac
  echo "$a $b $c" >>"$WORK/results"
  echo "run $r: without ${a% *} s wall, ${a#* } s CPU; measured ${b% *} s wall, ${b#* } s CPU;" \
    "from the tags ${c% *} s wall, ${c#* } s CPU" >&2
done
rm -rf "$temp"/scorch-*

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { awk -v c="$1" '{ print $c }' "$WORK/results"; }
aw=$(column 1 | median); ac=$(column 2 | median)
bw=$(column 3 | median); bc=$(column 4 | median)
cw=$(column 5 | median); cc=$(column 6 | median)
audio=$((TRACKS * SECONDS_LONG))
echo
echo "Burn of $TRACKS FLAC tracks ($((audio / 60)) min $((audio % 60)) s) with the stand-in writer, $RUNS runs each, $(nproc) cores (medians)"
printf '                                  %9s %9s\n' wall CPU
printf '  without ReplayGain              %8.3fs %8.3fs\n' "$aw" "$ac"
printf '  album gain measured (EBU R128)  %8.3fs %8.3fs\n' "$bw" "$bc"
printf '  album gain from the tags        %8.3fs %8.3fs\n' "$cw" "$cc"
awk -v a="$ac" -v b="$bc" -v c="$cc" 'BEGIN {
  printf "  the analysis the tags save: %.2f s CPU; what the tags burn adds to the plain one: %.2f s CPU (the rewriting)\n", b - c, c - a }'
echo "The burn with tags measured nothing: every file's gain was given, no R128 figure was printed."
