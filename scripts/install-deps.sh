#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Scorch needs.
# Quick and silent when everything is already there.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  # make lint: the naming and format checks
  clang-tidy clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # Qt's own texts (file dialogs, standard buttons) in the user's language
  qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  # the ReplayGain tool: EBU R128 loudness and true peaks; libreplaygain and loudgain are the
  # tests' references for ReplayGain 1 and EBU R128
  libebur128-dev libreplaygain-dev loudgain
  # resampling decoded audio to the CD rate
  libsoxr-dev
  # reading the formats FFmpeg reads (WMA, Matroska, TTA, CAF, AC-3, ...)
  libavformat-dev libavcodec-dev libavutil-dev
  # transliterating CD-TEXT into Latin letters
  libicu-dev
  # outside programs the tests run for real, and the default decoders
  cdrdao sox flac lame vorbis-tools wavpack musepack-tools faad ffmpeg opus-tools
  # tags written as taggers write them, for the reader tests; ReplayGain taggers whose tags
  # the burn takes (metaflac and wvgain come with flac and wavpack, loudgain above)
  python3-mutagen mp3gain vorbisgain
  # a private message bus and a stand-in logind (Python) for the test of the sleep hold
  dbus-daemon python3-dbus python3-gi
  # cue sheet readers the cue import is held against (cueprint, cuebreakpoints)
  cuetools
  # a display for screenshots and manual checks, a window manager and a grabber for them
  xvfb xauth x11-utils openbox imagemagick xdotool
  # the PNG icons, rendered from the SVG
  librsvg2-bin
  # the Debian package (dpkg-buildpackage, dh) and its checks (lintian, hardening-check)
  dpkg-dev debhelper lintian devscripts file desktop-file-utils appstream man-db
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
