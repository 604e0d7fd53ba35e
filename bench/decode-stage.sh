#!/usr/bin/env bash
# The decode stage against the bare decoders.
#
# Encodes a list of tracks with Debian's encoders (FLAC, MP3, Ogg Vorbis, WavPack, Musepack,
# AAC in MP4), all 44.1 kHz 16-bit stereo so that no resampling takes part, then times
#   A) `scorch --toc` on the list: intake, every decoder through the tool runner, the CD audio
#      check, the TOC file;
#   B) a plain shell script that runs the same decoder command lines one after another into a
#      folder, their output into a log file;
# alternately, RUNS times each after one warm-up run of both. It prints the median and the
# minimum of both, the decoder time per format, and the stage's own overhead in percent of
# the decoders' time, by wall clock and by CPU time (user + system of the whole process tree,
# which stays meaningful on a busy machine).
#
# Usage: bench/decode-stage.sh [SCORCH_BINARY]
#   RUNS=7          timed runs of each
#   TRACKS=8        tracks in the list (the formats in turn)
#   SECONDS_MIN=180 SECONDS_MAX=240   track lengths, spread evenly between the two
#   WORK=DIR        scratch folder (default build-bench/decode-stage); the encoded sources are
#                   kept there and reused while TRACKS and the lengths stay the same
#   TARGET=3        overhead limit in percent; the exit status is 1 when the overhead is above
#                   it: the scorch process's own CPU time (counted by perf, without the tools it
#                   runs) against the decoders' CPU time, or without perf the median wall-clock
#                   overhead
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
scorch=${1:-$here/build-bench/scorch}
RUNS=${RUNS:-7}
TRACKS=${TRACKS:-8}
SECONDS_MIN=${SECONDS_MIN:-180}
SECONDS_MAX=${SECONDS_MAX:-240}
WORK=${WORK:-$here/build-bench/decode-stage}
TARGET=${TARGET:-3}

[[ -x $scorch ]] || { echo "no scorch at $scorch (build it: cmake --build build-bench --target scorch)" >&2; exit 2; }
for tool in sox flac lame oggenc oggdec wavpack wvunpack mpcenc mpcdec ffmpeg faad; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

# The decoder templates, as scorch.ini gets them: the program's defaults, with -f for flac,
# which will not overwrite a file otherwise.
declare -A template=(
  [flac]='flac -d -f -o %d %s'
  [mp3]='lame --decode %s %d'
  [ogg]='oggdec -o %d %s'
  [wv]='wvunpack %s -o %d'
  [mpc]='mpcdec %s %d'
  [m4a]='faad -o %d %s'
)
formats=(flac mp3 ogg wv mpc m4a)

src=$WORK/sources-$TRACKS-$SECONDS_MIN-$SECONDS_MAX
mkdir -p "$src"

# --- Sources ------------------------------------------------------------------------------
# Music-like material: pink noise under a few drifting tones, a slow tremolo, different in
# every track, so that neither lossless nor lossy coders get an easy ride.
encode() {  # index format wav out
  local i=$1 fmt=$2 wav=$3 out=$4
  case $fmt in
    flac) flac -s -5 -f -o "$out" "$wav" ;;
    mp3)  lame --quiet -V2 "$wav" "$out" ;;
    ogg)  oggenc -Q -q5 -o "$out" "$wav" ;;
    wv)   wavpack -q -y "$wav" -o "$out" ;;
    mpc)  mpcenc --silent --overwrite --standard "$wav" "$out" ;;
    m4a)  ffmpeg -v error -y -i "$wav" -c:a aac -b:a 192k "$out" ;;
  esac
}

list=()
for ((i = 1; i <= TRACKS; i++)); do
  fmt=${formats[$(((i - 1) % ${#formats[@]}))]}
  secs=$SECONDS_MIN
  ((TRACKS > 1)) && secs=$((SECONDS_MIN + (SECONDS_MAX - SECONDS_MIN) * (i - 1) / (TRACKS - 1)))
  name=$(printf 'track%02d.%s' "$i" "$fmt")
  if [[ ! -s $src/$name ]]; then
    echo "encoding $name ($secs s)" >&2
    f=$((200 + 37 * i))
    sox -n -r 44100 -b 16 -c 2 "$src/tmp.wav" \
      synth "$secs" pinknoise sine "$f"-$((f * 3)) sine $((f * 2)) sine $((f / 2))-$((f * 5 / 4)) \
      remix 1,2v0.6,3v0.4 1v0.5,3v0.6,4v0.6 tremolo 0.$((i + 1)) 40 gain -n -3
    encode "$i" "$fmt" "$src/tmp.wav" "$src/$name"
    rm -f "$src/tmp.wav"
  fi
  list+=("$src/$name")
done

# --- The two contestants -------------------------------------------------------------------
home=$WORK/home
temp=$WORK/temp
plainOut=$WORK/plain
mkdir -p "$home" "$temp"
{
  echo '[Scorch]'
  echo "Temp=$temp"
  echo "Flac=${template[flac]}"
  echo "Mp3=${template[mp3]}"
  echo "Ogg=${template[ogg]}"
  echo "Wv=${template[wv]}"
  echo "Mpc=${template[mpc]}"
  echo "Aac=${template[m4a]}"
} >"$home/scorch.ini"

# The plain script: the same command lines, each timed on its own for the per-format figures.
plain=$WORK/plain-decode.sh
{
  echo '#!/usr/bin/env bash'
  echo 'set -e'
  echo "out=\$1; times=\$2"
  echo 'mkdir -p "$out"; : >"$times"'
  for ((i = 0; i < ${#list[@]}; i++)); do
    file=${list[$i]}
    fmt=${file##*.}
    base=$(basename "$file")
    wav=$(printf '%02d_%s.wav' $((i + 1)) "${base%.*}")
    line=
    for word in ${template[$fmt]}; do
      word=${word//%s/$file}
      word=${word//%d/\$out/$wav}
      line+=" \"$word\""
    done
    echo "t0=\$(date +%s.%N)"
    echo "${line# } >>\"\$out/log\" 2>&1"
    echo "echo $fmt \$t0 \$(date +%s.%N) >>\"\$times\""
  done
} >"$plain"
chmod +x "$plain"

TIMEFORMAT='%R %U %S'
# Each run starts with its output folder gone and the disk written back, so that neither pays
# for the other's 300 MB of WAV files.
runScorch() {  # -> "wall cpu"
  rm -rf "$temp"/scorch-*
  sync
  local t
  t=$({ time SCORCH_HOME=$home "$scorch" --toc "${list[@]}" >"$WORK/scorch.out" 2>"$WORK/scorch.err"; } 2>&1) || {
    echo "scorch --toc failed:" >&2; cat "$WORK/scorch.err" >&2; exit 2; }
  awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' <<<"$t"
}
runPlain() {  # run-number -> "wall cpu"
  rm -rf "$plainOut"
  sync
  local t
  t=$({ time "$plain" "$plainOut" "$WORK/times.$1" >/dev/null 2>&1; } 2>&1) || {
    echo "the plain script failed:" >&2; cat "$plainOut/log" >&2; exit 2; }
  awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' <<<"$t"
}

# Both must produce the same audio; the decoded files are compared once.
runScorch >/dev/null
runPlain warm >/dev/null
# --toc keeps its job folder and names it on standard error.
job=$(sed -n 's/^The decoded files are kept in "\(.*\)"$/\1/p' "$WORK/scorch.err")
for wav in "$plainOut"/*.wav; do
  other=$job$(basename "$wav")
  cmp -s "$wav" "$other" || { echo "scorch's $other differs from $wav" >&2; exit 2; }
done
toc=$(cat "$WORK/scorch.out")
if command -v cdrdao >/dev/null; then
  cdrdao toc-info "$toc" >/dev/null 2>&1 || { echo "cdrdao does not accept $toc" >&2; exit 2; }
fi

: >"$WORK/results"
for ((r = 1; r <= RUNS; r++)); do
  # Alternate which goes first, so that a drift in the machine's load hits both alike.
  if ((r % 2)); then
    s=$(runScorch); p=$(runPlain "$r")
  else
    p=$(runPlain "$r"); s=$(runScorch)
  fi
  echo "$s $p" >>"$WORK/results"
  echo "run $r: scorch ${s% *} s wall, ${s#* } s CPU; plain ${p% *} s wall, ${p#* } s CPU" >&2
done

# The program's own CPU time, without the decoders it runs: perf counts the scorch process
# alone. Separate runs, so that perf costs the timed runs nothing.
own=()
if perf stat --no-inherit -x, -e task-clock true >/dev/null 2>&1; then
  for ((r = 1; r <= 3; r++)); do
    rm -rf "$temp"/scorch-*
    SCORCH_HOME=$home perf stat --no-inherit -x, -e task-clock,context-switches -o "$WORK/perf.$r" \
      "$scorch" --toc "${list[@]}" >/dev/null 2>&1
    own+=("$(awk -F, '$3 == "task-clock" { printf "%.4f", $1 / 1000 }' "$WORK/perf.$r") \
$(awk -F, '$3 == "context-switches" { print $1 }' "$WORK/perf.$r")")
  done
fi

# --- Figures -------------------------------------------------------------------------------
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
minimum() { sort -g | head -n1; }
column() { awk -v c="$1" '{ print $c }' "$WORK/results"; }

# Seconds of audio, from the decoded files' sizes (CD audio: 176400 bytes a second).
audio=$(stat -c %s "$plainOut"/*.wav | awk '{ s += ($1 - 44) / 176400 } END { printf "%.0f", s }')
echo
echo "Decode stage: $TRACKS tracks, $((audio / 60)) min $((audio % 60)) s of audio, $RUNS runs each"
echo
echo "Decoder time per format (plain script, median of the runs' sums per format):"
for fmt in "${formats[@]}"; do
  n=0
  for f in "${list[@]}"; do if [[ ${f##*.} == "$fmt" ]]; then n=$((n + 1)); fi; done
  if ((n == 0)); then continue; fi
  m=$(for ((r = 1; r <= RUNS; r++)); do
    awk -v f="$fmt" '$1 == f { s += $3 - $2 } END { printf "%.4f\n", s }' "$WORK/times.$r"
  done | median)
  printf '  %-5s %d track(s)  %7.3f s\n' "$fmt" "$n" "$m"
done
echo
sw_med=$(column 1 | median); sw_min=$(column 1 | minimum)
sc_med=$(column 2 | median); sc_min=$(column 2 | minimum)
pw_med=$(column 3 | median); pw_min=$(column 3 | minimum)
pc_med=$(column 4 | median); pc_min=$(column 4 | minimum)
pct() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.2f", (a - b) / b * 100 }'; }
printf '                 %10s %10s\n' median min
printf '  plain wall     %9.3fs %9.3fs\n' "$pw_med" "$pw_min"
printf '  scorch wall    %9.3fs %9.3fs\n' "$sw_med" "$sw_min"
printf '  overhead wall  %9s%% %9s%%\n' "$(pct "$sw_med" "$pw_med")" "$(pct "$sw_min" "$pw_min")"
printf '  plain CPU      %9.3fs %9.3fs\n' "$pc_med" "$pc_min"
printf '  scorch CPU     %9.3fs %9.3fs\n' "$sc_med" "$sc_min"
printf '  overhead CPU   %9s%% %9s%%\n' "$(pct "$sc_med" "$pc_med")" "$(pct "$sc_min" "$pc_min")"
verdict=$(pct "$sw_med" "$pw_med")
what="median wall-clock overhead"
if ((${#own[@]})); then
  own_med=$(printf '%s\n' "${own[@]}" | awk '{ print $1 }' | median)
  switches=$(printf '%s\n' "${own[@]}" | awk '{ print $2 }' | median)
  share=$(awk -v a="$own_med" -v b="$pc_med" 'BEGIN { printf "%.2f", a / b * 100 }')
  printf '  scorch alone   %9.3fs CPU (median of %d), %.0f context switches = %s%% of the decoders'"'"' CPU\n' \
    "$own_med" "${#own[@]}" "$switches" "$share"
  # The figure that a busy machine does not blur.
  verdict=$share
  what="program's own CPU time"
fi
echo
over=$verdict
if awk -v o="$over" -v t="$TARGET" 'BEGIN { exit !(o > t) }'; then
  echo "The stage's own overhead ($what: $over %) is above the $TARGET % target."
  exit 1
fi
echo "The stage's own overhead ($what: $over %) is within the $TARGET % target."
