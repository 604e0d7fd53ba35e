#!/usr/bin/env bash
# Decoders side by side against one at a time.
#
# Encodes a list of MP3 files (music-like material, four minutes each by default) with lame,
# then burns it with `scorch --burn --simulate` and the stand-in writer, alternately with
# DecodeJobs=1 (track after track) and with the default (one decoder per core), RUNS times
# each after a warm-up of both. Prints the median and minimum wall time of both, and the
# ratio default / one of each back-to-back pair; exits 1 when the median of those ratios is
# above LIMIT.
#
# Usage: bench/decode-jobs.sh [SCORCH_BINARY]
#   RUNS=3 TRACKS=20 SECONDS_LONG=240 LIMIT=0.6
#   WORK=DIR   scratch folder (default build-bench/decode-jobs); the MP3 files are kept there
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
scorch=${1:-$here/build-bench/scorch}
RUNS=${RUNS:-3}
TRACKS=${TRACKS:-20}
SECONDS_LONG=${SECONDS_LONG:-240}
LIMIT=${LIMIT:-0.6}
WORK=${WORK:-$here/build-bench/decode-jobs}

[[ -x $scorch ]] || { echo "no scorch at $scorch (build it: cmake --build build-bench --target scorch)" >&2; exit 2; }
for tool in sox lame cdrdao; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

src=$WORK/mp3-$TRACKS-$SECONDS_LONG
mkdir -p "$src"
echo "Encoding $TRACKS MP3 files of $SECONDS_LONG s (kept in $src)..." >&2
pids=()
for ((i = 1; i <= TRACKS; i++)); do
  out=$(printf '%s/%02d.mp3' "$src" "$i")
  [[ -s $out ]] && continue
  (
    wav=$(mktemp --suffix=.wav)
    sox -D -n -r 44100 -c 2 -b 16 "$wav" synth "$SECONDS_LONG" pinknoise vol 0.2 \
      synth "$SECONDS_LONG" sine mix $((200 + 37 * i))-$((900 + 53 * i)) tremolo 0.$((i % 9 + 1)) 40
    lame --quiet -V 2 "$wav" "$out"
    rm -f "$wav"
  ) &
  pids+=($!)
  if (( ${#pids[@]} >= $(nproc) )); then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
done
wait

home=$WORK/home
rm -rf "$home"
mkdir -p "$home/tmp"
cp "$here/tests/support/fake-cdrdao" "$home/cdrdao"
chmod +x "$home/cdrdao"
files=("$src"/*.mp3)

burn() {  # jobs
  cat >"$home/scorch.ini" <<INI
[Scorch]
Writer=/dev/sr0
Temp=$home/tmp/
DecodeJobs=$1
INI
  rm -rf "$home"/tmp/scorch-*
  local start end
  start=$(date +%s%N)
  SCORCH_HOME=$home "$scorch" --burn --simulate "${files[@]}" 2>"$home/last.log" >/dev/null ||
    { cat "$home/last.log" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", (b - a) / 1e9 }'
}

echo "Warm-up..." >&2
burn 1 >/dev/null
burn 0 >/dev/null
one=()
many=()
for ((r = 1; r <= RUNS; r++)); do
  one+=("$(burn 1)")
  many+=("$(burn 0)")
  echo "run $r: DecodeJobs=1 ${one[-1]} s, default ${many[-1]} s" >&2
done

stats() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {printf "%.2f %.2f", v[int((NR+1)/2)], v[1]}'; }
read -r oneMedian oneMin <<<"$(stats "${one[@]}")"
read -r manyMedian manyMin <<<"$(stats "${many[@]}")"
# Each run of the default follows a run of DecodeJobs=1 at once, so the two of a pair meet
# much the same load from whatever else shares the machine; the median of the pairs' ratios
# is the figure least moved by such load (a virtual machine's neighbours come and go).
ratios=()
for ((r = 0; r < RUNS; r++)); do
  ratios+=("$(awk -v a="${many[r]}" -v b="${one[r]}" 'BEGIN { printf "%.3f", a / b }')")
done
read -r ratio _ <<<"$(stats "${ratios[@]}")"
medianRatio=$(awk -v a="$manyMedian" -v b="$oneMedian" 'BEGIN { printf "%.2f", a / b }')
minRatio=$(awk -v a="$manyMin" -v b="$oneMin" 'BEGIN { printf "%.2f", a / b }')
printf '%d MP3 files of %d s, %d cores\n' "$TRACKS" "$SECONDS_LONG" "$(nproc)"
printf 'DecodeJobs=1:  median %s s, min %s s\n' "$oneMedian" "$oneMin"
printf 'default:       median %s s, min %s s\n' "$manyMedian" "$manyMin"
printf 'ratio of the medians %s, of the minimums %s\n' "$medianRatio" "$minRatio"
printf 'ratio default / one, median of %d pairs (%s): %s (limit %s)\n' "$RUNS" "${ratios[*]}" "$ratio" "$LIMIT"
awk -v r="$ratio" -v l="$LIMIT" 'BEGIN { exit !(r <= l) }'
