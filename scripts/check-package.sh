#!/usr/bin/env bash
# Checks the Debian package: its contents and relations, the desktop entry and the AppStream
# metainfo, then installs it on this machine (as root), tries the installed program (its
# version, a listing, a burn up to the TOC file with ReplayGain, the window started through
# the desktop entry's Exec line, the man pages), and removes it again, checking that no file
# of it is left.
#
#   scripts/check-package.sh [scorch_VERSION_ARCH.deb]
#
# Without an argument it checks the package `make package` made for the current version.
# Refuses to run when a package named scorch is installed already.
set -euo pipefail
given=${1:+$(realpath -m "$1")}
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(Scorch VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=${given:-scorch_${version}_$(dpkg --print-architecture).deb}
[ -f "$deb" ] || { echo "check-package: no $deb (make package makes it)" >&2; exit 1; }
deb=$(realpath "$deb")
[ "$(id -u)" -eq 0 ] || { echo "check-package: installing the package needs root" >&2; exit 1; }
if dpkg-query -W -f='${Status}' scorch 2>/dev/null | grep -q 'ok installed'; then
  echo "check-package: a package named scorch is installed already; remove it first" >&2
  exit 1
fi

work=$(mktemp -d)
installed_by_us=0
cleanup() {
  local rc=$?
  if [ "$installed_by_us" -eq 1 ]; then dpkg --purge scorch >/dev/null 2>&1 || true; fi
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT

checks=0
trap 'echo "check-package: FAILED at line $LINENO: $BASH_COMMAND" >&2' ERR
fail() { echo "check-package: FAILED: $*" >&2; exit 1; }
ok() { checks=$((checks + 1)); echo "ok: $*"; }

# --- What the package holds and needs -----------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = scorch ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), not $version"
ok "scorch $version for $(field Architecture)"

depends=$(field Depends)
for p in cdrdao qt6-qpa-plugins libqt6widgets6 libqt6core6 libsoxr0 libc6 libavformat59 libavcodec59 libavutil57; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
# The ReplayGain analysis is Scorch's own; the library is only the tests' reference.
grep -q libreplaygain <<<"$depends" && fail "Depends names libreplaygain: $depends"
recommends=$(field Recommends)
for p in lame flac vorbis-tools wavpack musepack-tools faad ffmpeg qt6-translations-l10n; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$recommends" || fail "Recommends lacks $p: $recommends"
done
ok "Depends: $depends"
ok "Recommends: $recommends"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/contents"
# Files only (folders end in "/"), as dpkg lists them.
grep -v '/$' "$work/contents" | sed 's| -> .*||' > "$work/files"
metainfo=$(grep -E '^/usr/share/metainfo/.+\.metainfo\.xml$' "$work/files" || true)
for f in /usr/bin/scorch /usr/libexec/scorch/wavegain /usr/share/scorch/Language/German.lng \
         /usr/share/scorch/Language/English.lng /usr/share/applications/scorch.desktop \
         /usr/share/icons/hicolor/scalable/apps/scorch.svg /usr/share/man/man1/scorch.1.gz \
         /usr/share/man/man1/scorch-wavegain.1.gz; do
  grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
[ -n "$metainfo" ] || fail "the package has no AppStream metainfo"
if grep -E '^/usr/(bin|sbin)/.*wavegain' "$work/files"; then fail "wavegain is on the PATH"; fi
ok "$(wc -l < "$work/files") files, among them the program, wavegain in /usr/libexec/scorch, $metainfo"

# --- The desktop entry, the metainfo and the man pages as shipped --------------------------
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/scorch.desktop" || fail "desktop-file-validate"
ok "desktop-file-validate"
appstreamcli validate --no-net "$work/root$metainfo" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$work/root$metainfo" || fail "the metainfo has no release $version"
ok "appstreamcli validate --no-net; release $version listed"
for page in scorch scorch-wavegain; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done
ok "man pages format without warnings"

# --- Installed on this machine -------------------------------------------------------------
export DEBIAN_FRONTEND=noninteractive
installed_by_us=1
if ! dpkg -i "$deb"; then
  apt-get -f install -y -q --no-install-recommends
fi
dpkg-query -W -f='${Status}' scorch | grep -q 'install ok installed' || fail "scorch did not install"
ok "installed with dpkg -i"

# A user of our own: a fresh home, no SCORCH_HOME, the default configuration folder.
user_home="$work/home"
mkdir -p "$user_home"
as_user() { env -u SCORCH_HOME -u XDG_CONFIG_HOME -u QT_QPA_PLATFORM HOME="$user_home" TMPDIR="$work" "$@"; }

[ "$(command -v scorch)" = /usr/bin/scorch ] || fail "scorch is not /usr/bin/scorch on the PATH"
if grep -qx "$(command -v wavegain || echo none)" "$work/files"; then fail "wavegain of the package on the PATH"; fi
[ "$(as_user scorch --version)" = "Scorch $version" ] || fail "scorch --version: $(as_user scorch --version)"
ok "scorch --version: Scorch $version"

sox -D -n -r 44100 -c 2 -b 16 "$work/source.wav" synth 5 sine 440
flac -s -f -T "ARTIST=The Band" -T "TITLE=Opening Song" -o "$work/song.flac" "$work/source.wav"
listing=$(as_user scorch --list "$work/song.flac")
printf '%s\n' "$listing"
grep -qP '^01\t00:05\tThe Band\tOpening Song\t\.flac\t' <<<"$listing" || fail "scorch --list: $listing"
ok "scorch --list on a FLAC file"

# A burn up to the TOC file, with ReplayGain on: the TOC file lands in ~/.config/scorch/ and
# the gain comes from Scorch's own tool in /usr/libexec/scorch.
settings="$user_home/.config/scorch"
mkdir -p "$settings"
printf '[Scorch]\nWriter=/dev/sr0\n[Pre-Processing]\nReplayGain=True\nReplayGainType=1\n' > "$settings/scorch.ini"
toc_out=$(as_user scorch --toc "$work/source.wav" 2>&1) || fail "scorch --toc: $toc_out"
grep -qx "$settings/scorch.toc" <<<"$toc_out" || fail "scorch --toc wrote elsewhere: $toc_out"
grep -q 'Recommended Track Gain' <<<"$toc_out" || fail "scorch --toc ran no ReplayGain: $toc_out"
cdrdao toc-info "$settings/scorch.toc" >/dev/null 2>&1 || fail "cdrdao cannot read $settings/scorch.toc"
ok "scorch --toc with ReplayGain: $settings/scorch.toc"
rm -rf "$settings"

# The window, started as the menu does it: the desktop entry's Exec line, without its field
# codes, under Xvfb. A quit signal ends Scorch as Quit does, saving its settings.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/scorch.desktop | sed 's/ *%[fFuU]//g')
cat > "$work/window.sh" <<'EOF'
set -u
$1 &
pid=$!
# Bounded wait for the main window (titled "Scorch") to be mapped.
for _ in $(seq 1 300); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Scorch"' && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
xwininfo -root -tree 2>/dev/null | grep -q '"Scorch"' && echo "window shown"
kill -TERM "$pid"
wait "$pid"
echo "exit $?"
EOF
window_out=$(as_user xvfb-run -a -s '-screen 0 1280x800x24' bash "$work/window.sh" "$exec_line" 2>&1)
grep -qx "window shown" <<<"$window_out" || fail "the window did not show: $window_out"
grep -qx "exit 0" <<<"$window_out" || fail "scorch did not end cleanly: $window_out"
[ -f "$settings/scorch.ini" ] || fail "no $settings/scorch.ini after quitting"
[ "$(stat -c %a "$settings")" = 700 ] || fail "$settings is not private"
ok "Exec=$exec_line shows the window; quitting wrote $settings/scorch.ini"

[ "$(man -w scorch)" = /usr/share/man/man1/scorch.1.gz ] || fail "man -w scorch: $(man -w scorch)"
[ "$(man -w scorch-wavegain)" = /usr/share/man/man1/scorch-wavegain.1.gz ] || fail "man -w scorch-wavegain"
page=$(MANWIDTH=80 man scorch 2>/dev/null)
for text in '--list PATH' '--burn' 'scorch.ini' 'scorch.toc' 'scorch.m3u' 'Language/' 'scorch-XXXXXX/' \
            'XDG_CONFIG_HOME'; do
  grep -qF -- "$text" <<<"$page" || fail "man scorch does not mention $text"
done
ok "man -w scorch: $(man -w scorch); the page names the options and the files"

# --- Removed again -------------------------------------------------------------------------
dpkg --purge scorch
installed_by_us=0
if dpkg-query -W -f='${Status}' scorch 2>/dev/null | grep -q 'ok installed'; then fail "scorch is still installed"; fi
left=$(while read -r f; do if [ -e "$f" ] || [ -L "$f" ]; then echo "$f"; fi; done < "$work/files")
[ -z "$left" ] || fail "files left after removal: $left"
for d in /usr/share/scorch /usr/libexec/scorch; do [ ! -e "$d" ] || fail "$d left after removal"; done
ok "dpkg --purge scorch left none of its $(wc -l < "$work/files") files behind"

echo "$checks passed, 0 failed"
