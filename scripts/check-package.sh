#!/usr/bin/env bash
# Checks the Debian package: lintian over what the package build made, the hardening of both
# programs, its contents and relations, the icons, the desktop entry, the AppStream metainfo
# and the man pages; then installs it on this machine (as root), tries the installed program
# (scripts/try-installed.sh: its version, a listing, a burn up to the TOC file with
# ReplayGain, an image, the window started through the desktop entry's Exec line, the man
# pages), and removes it again, checking that no file of it is left.
#
#   scripts/check-package.sh [scorch_VERSION_ARCH.deb]
#
# Without an argument it checks the package `make package` made for the current version;
# lintian reads the .changes beside the package build's copy (build-package/) when it is
# there, and the package alone otherwise. Refuses to run when a package named scorch is
# installed already.
set -euo pipefail
given=${1:+$(realpath -m "$1")}
cd "$(dirname "$0")/.."

version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
deb=${given:-scorch_${version}_${arch}.deb}
[ -f "$deb" ] || { echo "check-package: no $deb (make package makes it)" >&2; exit 1; }
deb=$(realpath "$deb")
changes=$(dirname "$deb")/scorch_${version}_${arch}.changes
[ -f "$changes" ] || changes=build-package/scorch_${version}_${arch}.changes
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

# --- lintian ---------------------------------------------------------------------------
# Every tag, pedantic and experimental ones too, is either fixed or overridden with its
# reason (debian/source/lintian-overrides, debian/scorch.lintian-overrides).
lintian_target=$deb
if [ -f "$changes" ] && grep -q " $(basename "$deb")\$" "$changes"; then lintian_target=$(realpath "$changes"); fi
lintian_home=$(mktemp -d)
chmod 755 "$lintian_home"
if [ "$(id -u)" -eq 0 ]; then
  # lintian warns when it runs as root; it needs to read the files, nothing more.
  chown nobody "$lintian_home"
  lintian_out=$(runuser -u nobody -- env HOME="$lintian_home" TMPDIR="$lintian_home" \
    lintian -I -E --pedantic "$lintian_target" 2>&1) || true
else
  lintian_out=$(lintian -I -E --pedantic "$lintian_target" 2>&1) || true
fi
rm -rf "$lintian_home"
[ -z "$lintian_out" ] || fail "lintian -I -E --pedantic $(basename "$lintian_target"):
$lintian_out"
ok "lintian -I -E --pedantic $(basename "$lintian_target"): no tags"

# --- What the package holds and needs -----------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = scorch ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), not $version"
ok "scorch $version for $(field Architecture)"

depends=$(field Depends)
for p in cdrdao libqt6widgets6 libqt6gui6 libqt6core6 libsoxr0 libebur128-1 libc6 libavformat59 libavcodec59 libavutil57; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
# The xcb platform plugin comes with libqt6gui6; qt6-qpa-plugins holds only others.
grep -q qt6-qpa-plugins <<<"$depends" && fail "Depends names qt6-qpa-plugins: $depends"
# The ReplayGain analysis is Scorch's own; the library is only the tests' reference.
grep -q libreplaygain <<<"$depends" && fail "Depends names libreplaygain: $depends"
recommends=$(field Recommends)
for p in lame flac vorbis-tools wavpack musepack-tools faad ffmpeg opus-tools qt6-translations-l10n; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$recommends" || fail "Recommends lacks $p: $recommends"
done
ok "Depends: $depends"
ok "Recommends: $recommends"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/contents"
# Files only (folders end in "/"), as dpkg lists them.
grep -v '/$' "$work/contents" | sed 's| -> .*||' > "$work/files"
metainfo=$(grep -E '^/usr/share/metainfo/.+\.metainfo\.xml$' "$work/files" || true)
icon_sizes=(16 22 24 32 48 64 128 256)
for f in /usr/bin/scorch /usr/libexec/scorch/wavegain /usr/share/scorch/Language/German.lng \
         /usr/share/scorch/Language/English.lng /usr/share/applications/scorch.desktop \
         /usr/share/icons/hicolor/scalable/apps/scorch.svg /usr/share/man/man1/scorch.1.gz \
         /usr/share/man/man1/scorch-wavegain.1.gz /usr/share/doc/scorch/copyright \
         /usr/share/doc/scorch/changelog.gz \
         $(for n in "${icon_sizes[@]}"; do echo "/usr/share/icons/hicolor/${n}x${n}/apps/scorch.png"; done); do
  grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
[ -n "$metainfo" ] || fail "the package has no AppStream metainfo"
if grep -E '^/usr/(bin|sbin)/.*wavegain' "$work/files"; then fail "wavegain is on the PATH"; fi
ok "$(wc -l < "$work/files") files, among them the program, wavegain in /usr/libexec/scorch, $metainfo"

dpkg-deb -x "$deb" "$work/root"
# Debian's build flags: a position-independent executable, stack protector, fortified libc
# calls, read-only relocations bound at start (BIND_NOW); stripped, no .comment section.
# Control flow protection needs start files marked for it, which bookworm's libc lacks.
for program in /usr/bin/scorch /usr/libexec/scorch/wavegain; do
  hardening-check --nocfprotection "$work/root$program" || fail "hardening-check $program"
  readelf -d "$work/root$program" | grep -Eq 'FLAGS.*BIND_NOW' || fail "$program is not bound at start"
  if readelf -S "$work/root$program" | grep -Eq '\.comment|\.debug_'; then fail "$program is not stripped"; fi
done
ok "hardening-check: PIE, stack protector, fortify, RELRO and BIND_NOW on both programs; stripped"

for n in "${icon_sizes[@]}"; do
  file "$work/root/usr/share/icons/hicolor/${n}x${n}/apps/scorch.png" | grep -q "PNG image data, $n x $n," ||
    fail "the ${n}x${n} icon: $(file "$work/root/usr/share/icons/hicolor/${n}x${n}/apps/scorch.png")"
done
ok "PNG icons at ${icon_sizes[*]} px"

# --- The desktop entry, the metainfo and the man pages as shipped --------------------------
desktop="$work/root/usr/share/applications/scorch.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
for key in 'Name\[de\]' 'GenericName\[de\]' 'Comment\[de\]' 'Keywords' 'Keywords\[de\]'; do
  grep -Eq "^$key=." "$desktop" || fail "the desktop entry has no $key"
done
ok "desktop-file-validate; the entry is in English and German"
appstreamcli validate --no-net "$work/root$metainfo" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$work/root$metainfo" || fail "the metainfo has no release $version"
ok "appstreamcli validate --no-net; release $version listed"
for page in scorch scorch-wavegain; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done
ok "man pages format without warnings"

# --- Installed on this machine and tried -----------------------------------------------------
export DEBIAN_FRONTEND=noninteractive
installed_by_us=1
if ! dpkg -i "$deb"; then
  apt-get -f install -y -q --no-install-recommends
fi
dpkg-query -W -f='${Status}' scorch | grep -q 'install ok installed' || fail "scorch did not install"
ok "installed with dpkg -i"

scripts/try-installed.sh "$version" || fail "the installed program (scripts/try-installed.sh)"
ok "the installed program lists, burns to a TOC file with ReplayGain, writes an image, opens its window, has its man pages"

# --- Removed again -------------------------------------------------------------------------
dpkg --purge scorch
installed_by_us=0
if dpkg-query -W -f='${Status}' scorch 2>/dev/null | grep -q 'ok installed'; then fail "scorch is still installed"; fi
left=$(while read -r f; do if [ -e "$f" ] || [ -L "$f" ]; then echo "$f"; fi; done < "$work/files")
[ -z "$left" ] || fail "files left after removal: $left"
for d in /usr/share/scorch /usr/libexec/scorch /usr/share/doc/scorch; do [ ! -e "$d" ] || fail "$d left after removal"; done
ok "dpkg --purge scorch left none of its $(wc -l < "$work/files") files behind"

echo "$checks passed, 0 failed"
