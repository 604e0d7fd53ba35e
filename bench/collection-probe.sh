#!/usr/bin/env bash
# A new user's collection, as today's Debian tools write it: album folders of FLAC (with a
# cover and ReplayGain, and at 96 kHz 24-bit), MP3 from lame (VBR, CBR, without a Xing frame)
# and from ffmpeg, AAC and ALAC in MP4, Opus, Ogg Vorbis from oggenc and ffmpeg, FLAC in Ogg,
# AIFF and AIFF-C, WAV of many kinds (8, 16, 24 and 32-bit float, mono, 48 kHz, µ-law, written
# to a pipe), Wave64, RF64, WavPack, Musepack, a FLAC image carrying its cue sheet, and what
# only FFmpeg reads (TTA, WMA, Matroska, CAF, AC3).
#
# For every file it asks `scorch --list FILE` (taken in?) and `scorch --toc FILE` (decoded
# into CD audio and written into a TOC file that `cdrdao toc-info` accepts?), and prints one
# line per file and the share that burns. Every album folder is then listed whole, to show
# the order a dropped folder takes.
#
# Usage: bench/collection-probe.sh [SCORCH_BINARY]
#   WORK=DIR   scratch folder (default: a new temporary folder, removed at the end)
#   SECONDS_LONG=8   length of each track
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
scorch=$(realpath "${1:-$here/build/scorch}")
[[ -x $scorch ]] || { echo "no scorch at $scorch (make build makes it)" >&2; exit 2; }
SECONDS_LONG=${SECONDS_LONG:-8}
for tool in sox flac metaflac lame oggenc opusenc wavpack mpcenc ffmpeg cdrdao; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

if [[ -n ${WORK:-} ]]; then
  mkdir -p "$WORK"
else
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
fi
lib=$WORK/collection
home=$WORK/home
rm -rf "$lib" "$home"
mkdir -p "$lib" "$home"
export SCORCH_HOME=$home TMPDIR=$WORK

# Music-like material: pink noise under a tone, different in every track.
source_wav() {  # index out [sox output options...]
  local i=$1 out=$2
  shift 2
  sox -q -n -r 44100 -c 2 -b 16 "$@" "$out" synth "$SECONDS_LONG" pinknoise sine $((220 + 37 * i)) vol 0.3
}
tmpwav=$WORK/src.wav
album() { mkdir -p "$lib/$1"; }

album "FLAC with cover and ReplayGain"
sox -q -n -r 8000 -c 3 -b 8 "$WORK/cover.png" 2>/dev/null || printf '\x89PNG\r\n\x1a\n' >"$WORK/cover.png"
for i in 1 2 3 4 5 6; do
  f="$lib/FLAC with cover and ReplayGain/$(printf %02d $i) - Track $i.flac"
  source_wav $i "$tmpwav"
  flac -s -f -o "$f" -T "TITLE=Track $i" -T "ARTIST=Band" -T "ALBUM=Covers" -T "TRACKNUMBER=$i" "$tmpwav"
  metaflac --import-picture-from="3|image/png|||$WORK/cover.png" "$f" 2>/dev/null || true
done
metaflac --add-replay-gain "$lib/FLAC with cover and ReplayGain/"*.flac
cp "$WORK/cover.png" "$lib/FLAC with cover and ReplayGain/folder.png"

album "FLAC 96 kHz 24-bit"
for i in 1 2 3; do
  source_wav $i "$WORK/hires.wav" -r 96000 -b 24
  flac -s -f -o "$lib/FLAC 96 kHz 24-bit/$i.flac" -T "TITLE=Hi-res $i" -T "TRACKNUMBER=$i" "$WORK/hires.wav"
done

album "MP3 from lame"
for i in 1 2 3 4; do
  source_wav $i "$tmpwav"
  lame --quiet -V 2 --tt "Lame $i" --ta Band --tl "Lame album" --tn $i "$tmpwav" "$lib/MP3 from lame/$i.mp3"
done
lame --quiet -b 192 --tt "Lame CBR" --tn 5 "$tmpwav" "$lib/MP3 from lame/5 cbr.mp3"
lame --quiet -t -V 4 --tt "Lame no tag" --tn 6 "$tmpwav" "$lib/MP3 from lame/6 no xing.mp3"

album "MP3 from ffmpeg"
for i in 1 2 3; do
  source_wav $i "$tmpwav"
  ffmpeg -v error -y -i "$tmpwav" -c:a libmp3lame -q:a 3 -metadata title="Ffmpeg $i" -metadata track=$i \
    "$lib/MP3 from ffmpeg/$i.mp3"
done

album "AAC and ALAC in MP4"
for i in 1 2; do
  source_wav $i "$tmpwav"
  ffmpeg -v error -y -i "$tmpwav" -c:a aac -b:a 160k -metadata title="AAC $i" "$lib/AAC and ALAC in MP4/aac $i.m4a"
  ffmpeg -v error -y -i "$tmpwav" -c:a alac -metadata title="ALAC $i" "$lib/AAC and ALAC in MP4/alac $i.m4a"
done
source_wav 3 "$WORK/48k.wav" -r 48000
ffmpeg -v error -y -i "$WORK/48k.wav" -c:a aac -b:a 160k "$lib/AAC and ALAC in MP4/aac 48k.m4a"
ffmpeg -v error -y -i "$tmpwav" -c:a aac -movflags frag_keyframe+empty_moov "$lib/AAC and ALAC in MP4/fragmented.m4a"

album "Opus"
for i in 1 2 3 4; do
  source_wav $i "$tmpwav"
  opusenc --quiet --title "Opus $i" --artist Band --comment TRACKNUMBER=$i "$tmpwav" "$lib/Opus/$i.opus"
done
ffmpeg -v error -y -i "$tmpwav" -c:a libopus "$lib/Opus/5 ffmpeg.ogg"

album "Ogg Vorbis"
for i in 1 2 3; do
  source_wav $i "$tmpwav"
  oggenc -Q -t "Vorbis $i" -N $i -o "$lib/Ogg Vorbis/oggenc $i.ogg" "$tmpwav"
  ffmpeg -v error -y -i "$tmpwav" -c:a libvorbis -q:a 4 -metadata title="Ffmpeg vorbis $i" \
    "$lib/Ogg Vorbis/ffmpeg $i.ogg"
done
flac -s -f --ogg -o "$lib/Ogg Vorbis/flac in ogg.oga" "$tmpwav"

album "AIFF"
for i in 1 2; do
  source_wav $i "$lib/AIFF/$i.aiff"
done
source_wav 3 "$lib/AIFF/3.aifc"

album "WAV of many kinds"
w="$lib/WAV of many kinds"
source_wav 1 "$w/16-bit.wav"
source_wav 2 "$w/24-bit.wav" -b 24
source_wav 3 "$w/8-bit.wav" -b 8
source_wav 4 "$w/float.wav" -e floating-point -b 32
source_wav 5 "$w/mono.wav" -c 1
source_wav 6 "$w/48 kHz.wav" -r 48000
source_wav 7 "$w/mu-law.wav" -e u-law -b 8
ffmpeg -v error -i "$w/16-bit.wav" -f wav - >"$w/written to a pipe.wav"
ffmpeg -v error -y -i "$w/16-bit.wav" -rf64 always "$w/rf64.wav"
sox -q "$w/16-bit.wav" -t w64 "$w/wave64.w64"

album "WavPack"
for i in 1 2 3; do
  source_wav $i "$tmpwav"
  wavpack -q -y -w "Title=WavPack $i" -w "Track=$i" "$tmpwav" -o "$lib/WavPack/$i.wv"
done

album "Musepack"
for i in 1 2; do
  source_wav $i "$tmpwav"
  mpcenc --silent --overwrite --title "Musepack $i" "$tmpwav" "$lib/Musepack/$i.mpc" 2>/dev/null
done

album "FLAC image with its cue sheet inside"
sox -q "$WORK/src.wav" "$WORK/src.wav" "$WORK/src.wav" "$WORK/image.wav"
flac -s -f -o "$lib/FLAC image with its cue sheet inside/Album.flac" -T "ARTIST=Band" -T "ALBUM=Image" "$WORK/image.wav"
cat >"$WORK/image.cue" <<CUE
FILE "Album.wav" WAVE
  TRACK 01 AUDIO
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    INDEX 01 00:$(printf %02d "$SECONDS_LONG"):00
  TRACK 03 AUDIO
    INDEX 01 00:$(printf %02d $((2 * SECONDS_LONG))):00
CUE
metaflac --import-cuesheet-from="$WORK/image.cue" "$lib/FLAC image with its cue sheet inside/Album.flac"

album "What FFmpeg reads"
source_wav 1 "$tmpwav"
for spec in "tta:tta" "wma:wmav2" "mka:flac" "caf:alac" "ac3:ac3" "webm:libopus"; do
  ext=${spec%%:*} codec=${spec#*:}
  ffmpeg -v error -y -i "$tmpwav" -c:a "$codec" "$lib/What FFmpeg reads/$ext file.$ext" 2>/dev/null || true
done

# --- Each file alone ----------------------------------------------------------------------
files=0 listed=0 burned=0
printf '%-60s %-8s %s\n' FILE LIST TOC
while IFS= read -r -d '' f; do
  case "$f" in *.png) continue ;; esac
  files=$((files + 1))
  rel=${f#"$lib"/}
  list=no toc=no
  if "$scorch" --list "$f" >"$WORK/list.out" 2>"$WORK/list.err"; then
    list=yes
    listed=$((listed + 1))
    if "$scorch" --toc "$f" >"$WORK/toc.out" 2>"$WORK/toc.err" && cdrdao toc-info "$(cat "$WORK/toc.out")" >/dev/null 2>&1; then
      toc=yes
      burned=$((burned + 1))
    fi
  fi
  why=""
  [[ $list == no ]] && why=$(grep -v '^$' "$WORK/list.err" | tail -n 1)
  [[ $list == yes && $toc == no ]] && why=$(grep -v '^$' "$WORK/toc.err" | tail -n 1)
  printf '%-60s %-8s %-4s %s\n' "$rel" "$list" "$toc" "$why"
done < <(find "$lib" -type f -print0 | sort -z)
echo
echo "files: $files, taken in: $listed, burned to a TOC: $burned ($((100 * burned / files)) %)"

# --- Each album folder dropped whole ------------------------------------------------------
echo
for d in "$lib"/*/; do
  echo "== ${d#"$lib"/}"
  "$scorch" --list "$d" 2>/dev/null | awk -F'\t' 'NR > 1 { print "   " $1 "  " $2 "  " $4 }' || true
done
