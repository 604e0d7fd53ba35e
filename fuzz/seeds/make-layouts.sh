#!/bin/sh
# Remakes the seeds of the metadata walks with the real tools (needs sox, flac, metaflac, wavpack, iconv,
# vorbis-tools, ffmpeg and python3): a small picture block before the FLAC comments, an Ogg
# comment packet spread over several pages, an MP4 movie box at the end with a cover item.
# The Ogg one needs a longer input than the others (run-all.sh gives it 256 KB): libogg
# fills header pages up to 255 segments, so only a packet over 64 KB spans pages.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -D -n -r 44100 -c 2 -b 16 "$tmp/s.wav" synth 0.2 sine 440 vol 0.002
noise() { ffmpeg -v error -y -f lavfi -i "nullsrc=s=$1,geq=r=random(1)*255:g=random(2)*255:b=random(3)*255" -frames:v 1 "$2"; }
noise 64x64 "$tmp/cover.png"
noise 220x220 "$tmp/large.png"
flac -s -f --no-padding "$tmp/s.wav" -o flacscan/picture-first.flac
metaflac --remove --block-type=VORBIS_COMMENT flacscan/picture-first.flac
metaflac --import-picture-from="3|image/png|||$tmp/cover.png" flacscan/picture-first.flac
metaflac --set-tag="TITLE=T" --set-tag="ARTIST=A" --set-tag="ALBUM=B" flacscan/picture-first.flac
oggenc -Q -q 0 "$tmp/s.wav" -o oggvorbis/picture-pages.ogg
python3 - "$tmp/large.png" > "$tmp/tags.txt" <<'PY'
import base64, struct, sys
png = open(sys.argv[1], "rb").read()
block = struct.pack(">II", 3, 9) + b"image/png" + struct.pack(">IIIIII", 0, 220, 220, 24, 0, len(png)) + png
print("METADATA_BLOCK_PICTURE=" + base64.b64encode(block).decode())
print("TITLE=T")
print("ARTIST=A")
PY
vorbiscomment -w -c "$tmp/tags.txt" oggvorbis/picture-pages.ogg
ffmpeg -v error -y -fflags +bitexact -i "$tmp/s.wav" -i "$tmp/cover.png" -map 0 -map 1 -c:a aac -b:a 32k \
  -flags:a +bitexact -c:v copy -disposition:v attached_pic -metadata title=T -metadata artist=A mp4scan/cover.m4a

# Cue sheets carried inside images: a CUESHEET block, a CUESHEET tag (FLAC), a Cuesheet APE
# item (WavPack); and sheets in legacy code pages for the cue sheet reader.
cat > "$tmp/sheet.cue" <<'CUE'
CATALOG "0724384960650"
PERFORMER "Кино"
TITLE "Группа крови"
FILE "image.wav" WAVE
  TRACK 01 AUDIO
    TITLE "Война"
    ISRC US-S1Z-99-00001
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "ひとり"
    INDEX 00 00:00:05
    INDEX 01 00:00:10
CUE
flac -s -f --no-padding "$tmp/s.wav" -o embeddedcuesheet/block.flac
metaflac --remove-all-tags --import-cuesheet-from="$tmp/sheet.cue" embeddedcuesheet/block.flac
flac -s -f --no-padding "$tmp/s.wav" -o embeddedcuesheet/tag.flac
metaflac --remove-all-tags --set-tag-from-file="CUESHEET=$tmp/sheet.cue" embeddedcuesheet/tag.flac
wavpack -q -y "$tmp/s.wav" -w "Cuesheet=@$tmp/sheet.cue" -o embeddedcuesheet/item.wv
grep -v 'ひとり' "$tmp/sheet.cue" | iconv -f UTF-8 -t WINDOWS-1251 > cuesheet/cp1251.cue
printf 'PERFORMER "\345\256\207\345\244\232\347\224\260\343\203\222\343\202\253\343\203\253"\nFILE "a.wav" WAVE\n  TRACK 01 AUDIO\n    TITLE "\343\201\262\343\201\250\343\202\212"\n    INDEX 01 00:00:00\n' |
  iconv -f UTF-8 -t SHIFT-JIS > cuesheet/shift-jis.cue
# The containers FFmpeg reads, each a fraction of a second long.
sox -D -n -r 44100 -c 2 -b 16 "$tmp/f.wav" synth 0.15 sine 440 vol 0.3
while read -r ext args; do
  # shellcheck disable=SC2086
  ffmpeg -nostdin -v error -y -fflags +bitexact -i "$tmp/f.wav" $args -flags:a +bitexact \
    -metadata title=T -metadata artist=A "ffmpegfile/seed.$ext"
done <<'LIST'
wma -c:a wmav2
tta -c:a tta
mka -c:a flac
caf -c:a alac
ac3 -c:a ac3
m4b -c:a aac -b:a 32k -f ipod
mpa -c:a mp2 -f mpeg
au -t 0.02 -c:a pcm_s16be
spx -ar 16000 -ac 1 -c:a libspeex
webm -ar 48000 -c:a libopus -b:a 24k
LIST
# Shorten streams (no Debian package writes them), as tests/support/shortenstream.cpp
# writes them: version 2, 16-bit samples, a verbatim WAV (or AIFF) header, blocks of
# differences from zero, a shorter last block, the quit command.
python3 - shortenfile <<'PY'
import random, struct, sys
class Bits:
    def __init__(self): self.bits = []
    def put(self, v, n): self.bits += [(v >> i) & 1 for i in range(n - 1, -1, -1)]
    def rice(self, v, k): self.bits += [0] * (v >> k) + [1]; self.put(v & ((1 << k) - 1), k)
    def number(self, v, w): self.rice(w, 2); self.rice(v, w)
    def bytes(self):
        b = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, b[i:i + 8])), 2) for i in range(0, len(b), 8))
def shorten(frames, channels, aiff, block):
    rnd = random.Random(frames)
    samples = [[rnd.randint(-3000, 3000) for _ in range(frames)] for _ in range(channels)]
    size = frames * channels * 2
    if aiff:
        comm = struct.pack(">hIh", channels, frames, 16) + bytes.fromhex("400eac44000000000000")
        body = b"AIFF" + b"COMM" + struct.pack(">I", len(comm)) + comm + b"SSND" + struct.pack(">III", 8 + size, 0, 0)
        header = b"FORM" + struct.pack(">I", len(body) + size) + body
    else:
        header = (b"RIFF" + struct.pack("<I", 36 + size) + b"WAVEfmt " +
                  struct.pack("<IHHIIHH", 16, 1, channels, 44100, 44100 * 2 * channels, 2 * channels, 16) +
                  b"data" + struct.pack("<I", size))
    out = Bits()
    out.number(3 if aiff else 5, 4); out.number(channels, 0); out.number(block, 8)
    out.number(0, 2); out.number(0, 0); out.number(0, 1)
    out.rice(9, 2); out.rice(len(header), 5)
    for c in header: out.rice(c, 8)
    n = block
    for first in range(0, frames, block):
        if frames - first < n:
            n = frames - first; out.rice(5, 2); out.number(n, 8)
        for ch in samples:
            out.rice(0, 2); out.rice(11, 3)
            for s in ch[first:first + n]: out.rice(2 * s if s >= 0 else -2 * s - 1, 12)
    out.rice(4, 2)
    return b"ajkg\x02" + out.bytes()
folder = sys.argv[1]
open(folder + "/stereo.shn", "wb").write(shorten(700, 2, False, 256))
open(folder + "/mono-aiff.shn", "wb").write(shorten(300, 1, True, 128))
PY
