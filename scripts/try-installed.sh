#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Tries the installed Scorch as a user meets it, in a fresh home of its own (no SCORCH_HOME,
# the default configuration folder): its version, a listing of a FLAC file, a burn up to the
# TOC file with ReplayGain (Scorch's own wavegain), a disc image, the window started through
# the desktop entry's Exec line, and the man pages. Changes nothing outside its own scratch
# folder. check-package.sh runs it on this machine, try-package-in-root.sh in a clean
# Debian root.
#
#   scripts/try-installed.sh [--offscreen] [--no-man] [VERSION]
#
# It makes its sound files with ffmpeg and flac (both recommended by the package); the window
# needs xvfb-run and xwininfo, or runs on Qt's offscreen platform with --offscreen (it then
# shows that Scorch starts and quits as a window program, without a display); the man pages
# need man, unless --no-man. VERSION, when given, is what `scorch --version` must name.
set -euo pipefail
offscreen=0
with_man=1
version=
for a in "$@"; do
  case "$a" in
    --offscreen) offscreen=1 ;;
    --no-man) with_man=0 ;;
    -*) echo "try-installed: unknown option $a" >&2; exit 2 ;;
    *) version=$a ;;
  esac
done

checks=0
fail() { echo "try-installed: FAILED: $*" >&2; exit 1; }
ok() { checks=$((checks + 1)); echo "ok: $*"; }
trap 'echo "try-installed: FAILED at line $LINENO: $BASH_COMMAND" >&2' ERR

needed=(scorch ffmpeg flac cdrdao)
[ "$offscreen" -eq 1 ] || needed+=(xvfb-run xwininfo)
[ "$with_man" -eq 0 ] || needed+=(man)
for tool in "${needed[@]}"; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
user_home="$work/home"
mkdir -p "$user_home"
as_user() { env -u SCORCH_HOME -u XDG_CONFIG_HOME -u QT_QPA_PLATFORM HOME="$user_home" TMPDIR="$work" "$@"; }
settings="$user_home/.config/scorch"

[ "$(command -v scorch)" = /usr/bin/scorch ] || fail "scorch is not /usr/bin/scorch on the PATH"
if command -v wavegain >/dev/null && [ "$(command -v wavegain)" = /usr/libexec/scorch/wavegain ]; then
  fail "the package's wavegain is on the PATH"
fi
said=$(as_user scorch --version)
[ -z "$version" ] || [ "$said" = "Scorch $version" ] || fail "scorch --version: $said"
ok "scorch --version: $said"

ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=5" -ac 2 -c:a pcm_s16le -bitexact \
  "$work/source.wav"
flac -s -f -T "ARTIST=The Band" -T "TITLE=Opening Song" -o "$work/song.flac" "$work/source.wav"
listing=$(as_user scorch --list "$work/song.flac")
printf '%s\n' "$listing"
grep -qP '^01\t00:05\tThe Band\tOpening Song\t\.flac\t' <<<"$listing" || fail "scorch --list: $listing"
ok "scorch --list on a FLAC file"

# A burn up to the TOC file, with track ReplayGain on: the TOC file lands in ~/.config/scorch/
# and the gain comes from Scorch's own tool in /usr/libexec/scorch; the FLAC file is decoded
# with the default decoder.
mkdir -p "$settings"
printf '[Scorch]\nWriter=/dev/sr0\n[Pre-Processing]\nReplayGain=True\nReplayGainType=1\n' > "$settings/scorch.ini"
toc_out=$(as_user scorch --toc "$work/song.flac" 2>&1) || fail "scorch --toc: $toc_out"
printf '%s\n' "$toc_out"
grep -qx "$settings/scorch.toc" <<<"$toc_out" || fail "scorch --toc wrote elsewhere: $toc_out"
grep -q 'Recommended Track Gain' <<<"$toc_out" || fail "scorch --toc ran no ReplayGain: $toc_out"
cdrdao toc-info "$settings/scorch.toc" >/dev/null 2>&1 || fail "cdrdao cannot read $settings/scorch.toc"
ok "scorch --toc with ReplayGain: $settings/scorch.toc"

# A disc image: NAME.bin, NAME.cue and NAME.toc, NAME the disc's artist from the file's tag
# (it names no album), the .bin holding the track's five seconds (375 frames of 2352 bytes).
mkdir "$work/image"
image_out=$(as_user scorch --image "$work/image" "$work/song.flac" 2>&1) || fail "scorch --image: $image_out"
for ext in bin cue toc; do
  f="$work/image/The Band.$ext"
  [ -f "$f" ] || fail "scorch --image wrote no $f: $image_out"
  grep -qxF "$f" <<<"$image_out" || fail "scorch --image did not name $f: $image_out"
done
bin_size=$(stat -c %s "$work/image/The Band.bin")
[ "$bin_size" -eq $((375 * 2352)) ] || fail "the image's .bin holds $bin_size bytes, not $((375 * 2352))"
(cd "$work/image" && cdrdao toc-info "The Band.toc" >/dev/null 2>&1) ||
  fail "cdrdao cannot read the image's TOC file"
ok "scorch --image: The Band.bin ($bin_size bytes), .cue and .toc"
rm -rf "$settings"

# The window, started as the menu does it: the desktop entry's Exec line without its field
# codes. A quit signal ends Scorch as Quit does, saving its settings.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/scorch.desktop | sed 's/ *%[fFuU]//g')
cat > "$work/window.sh" <<'EOF'
set -u
$1 &
pid=$!
if [ "$2" = offscreen ]; then
  # No display to look at: the program must still be running after its start.
  sleep 3
  kill -0 "$pid" 2>/dev/null && echo "window shown"
else
  # Bounded wait for the main window (titled "Scorch") to be mapped.
  for _ in $(seq 1 300); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Scorch"' && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  xwininfo -root -tree 2>/dev/null | grep -q '"Scorch"' && echo "window shown"
fi
kill -TERM "$pid"
wait "$pid"
echo "exit $?"
EOF
if [ "$offscreen" -eq 1 ]; then
  window_out=$(as_user env QT_QPA_PLATFORM=offscreen bash "$work/window.sh" "$exec_line" offscreen 2>&1)
  how="on Qt's offscreen platform"
else
  window_out=$(as_user xvfb-run -a -s '-screen 0 1280x800x24' bash "$work/window.sh" "$exec_line" xvfb 2>&1)
  how="under Xvfb"
fi
grep -qx "window shown" <<<"$window_out" || fail "the window did not show: $window_out"
grep -qx "exit 0" <<<"$window_out" || fail "scorch did not end cleanly: $window_out"
[ -f "$settings/scorch.ini" ] || fail "no $settings/scorch.ini after quitting"
[ "$(stat -c %a "$settings")" = 700 ] || fail "$settings is not private"
ok "Exec=$exec_line shows the window $how; quitting wrote $settings/scorch.ini"

if [ "$with_man" -eq 1 ]; then
  [ "$(man -w scorch)" = /usr/share/man/man1/scorch.1.gz ] || fail "man -w scorch: $(man -w scorch)"
  [ "$(man -w scorch-wavegain)" = /usr/share/man/man1/scorch-wavegain.1.gz ] || fail "man -w scorch-wavegain"
  page=$(MANWIDTH=80 man scorch 2>/dev/null)
  for text in '--list PATH' '--burn' '--image DIR' 'scorch.ini' 'scorch.toc' 'scorch.m3u' 'Language/' \
              'scorch-XXXXXX/' 'XDG_CONFIG_HOME' 'SETTINGS' 'ReplayGainType (a whole number)' \
              'DecodeJobs (a whole number)' '[Pre-Processing]'; do
    grep -qF -- "$text" <<<"$page" || fail "man scorch does not mention $text"
  done
  MANWIDTH=80 man scorch-wavegain 2>/dev/null | grep -qF -- '-a' || fail "man scorch-wavegain is empty"
  ok "man -w scorch: $(man -w scorch); the page names the options, the files and the scorch.ini keys"
fi

echo "try-installed: $checks passed, 0 failed"
