#!/usr/bin/env bash
# Remakes data/screenshots/main-window.png, the picture of the main window that the AppStream
# metainfo shows: the real program under Xvfb with a window manager (openbox), an album taken
# in from a cue sheet, grabbed with its frame by ImageMagick's import.
#
#   scripts/make-screenshot.sh [SCORCH] [OUT.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scorch=$(realpath "${1:-$root/build/scorch}")
out=$(realpath -m "${2:-$root/data/screenshots/main-window.png}")
for tool in xvfb-run openbox import xwininfo sox flac; do
  command -v "$tool" >/dev/null || { echo "make-screenshot: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/album"

# An album of ten tracks as one FLAC image (silence, which costs nothing) and its cue sheet.
tracks=("Harbour Lights|4:12" "Northern Line|3:47" "Paper Boats|5:03" "The Long Way Round|4:38"
        "Lanterns|3:21" "Tidewater|6:02" "Small Hours|4:55" "Salt and Iron|3:59"
        "Morning Ferry|4:27" "Coming Home|5:44")
{
  echo 'PERFORMER "The Quiet Harbour"'
  echo 'TITLE "Harbour Lights"'
  echo 'FILE "Harbour Lights.flac" WAVE'
  start=0
  for i in "${!tracks[@]}"; do
    IFS='|' read -r title length <<<"${tracks[$i]}"
    printf '  TRACK %02d AUDIO\n    TITLE "%s"\n    PERFORMER "The Quiet Harbour"\n' $((i + 1)) "$title"
    printf '    INDEX 01 %02d:%02d:00\n' $((start / 60)) $((start % 60))
    start=$((start + ${length%%:*} * 60 + ${length##*:}))
  done
} > "$work/album/Harbour Lights.cue"
sox -n -r 44100 -c 2 -b 16 -e signed -L -t raw - trim 0 "$start" |
  flac -s -f --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 --sample-rate=44100 \
    -o "$work/album/Harbour Lights.flac" -

# A writer is chosen, so the window opens without asking for one; wide, near 16:9 at the
# window's least height.
printf '[Scorch]\nWriter=/dev/sr0\nLanguage=English\nLeft=40\nTop=40\nWidth=880\n' \
  > "$work/home/scorch.ini"

cat > "$work/shoot.sh" <<'EOF'
set -u
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
"$SCORCH" "$ALBUM" &
pid=$!
shown=0
for _ in $(seq 1 300); do
  if xwininfo -name Scorch >/dev/null 2>&1; then shown=1; break; fi
  sleep 0.1
done
# Let the list fill and the window settle before the picture.
sleep 2
[ "$shown" = 1 ] && import -window Scorch -frame "$OUT"
rc=$?
kill -TERM "$pid"
wait "$pid"
kill "$wm"
[ "$shown" = 1 ] && exit $rc
echo "the main window did not show" >&2
exit 1
EOF

mkdir -p "$(dirname "$out")"
env -u QT_QPA_PLATFORM SCORCH_HOME="$work/home" SCORCH="$scorch" ALBUM="$work/album/Harbour Lights.cue" OUT="$out" \
  xvfb-run -a -s '-screen 0 1280x800x24' bash "$work/shoot.sh"
echo "$out"
