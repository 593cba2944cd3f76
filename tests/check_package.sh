#!/usr/bin/env bash
# Builds the Debian package from this build and checks it without touching the
# machine: its dependencies resolve, the extracted program runs, and with the
# extracted share folder the desktop knows our file types and opens them with
# the program. The desktop file
# and the metainfo pass their validators.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$build"
cpack -G DEB -B "$scratch/out" >/dev/null
deb=$(ls "$scratch"/out/nfopaint_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Depends
apt-get install --simulate -q "$deb" >"$scratch/simulate.log" 2>&1 || { cat "$scratch/simulate.log"; exit 1; }
grep -q "^Inst nfopaint\|nfopaint is already the newest" "$scratch/simulate.log" \
  || { echo "apt-get would not install the package:"; cat "$scratch/simulate.log"; exit 1; }

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
version=$(QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch" "$root/usr/bin/nfopaint" --version)
[ "$version" = "nfopaint ${2:-}" ] || [ -z "${2:-}" ] || { echo "--version said: $version"; exit 1; }
echo "$version"
for f in usr/share/applications/io.github.nfopaint.desktop usr/share/metainfo/io.github.nfopaint.metainfo.xml \
         usr/share/mime/packages/io.github.nfopaint.xml usr/share/icons/hicolor/scalable/apps/io.github.nfopaint.svg \
         usr/share/doc/nfopaint/OFL-Terminus.txt usr/share/doc/nfopaint/copyright \
         usr/share/doc/nfopaint/changelog.gz usr/share/man/man1/nfopaint.1.gz \
         usr/share/doc/nfopaint/screenshot.png usr/share/bash-completion/completions/nfopaint; do
  [ -s "$root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
for size in 16 22 24 32 48 64 128 256; do
  [ -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/io.github.nfopaint.png" ] || { echo "no ${size} px icon"; exit 1; }
done
bash -c "source '$root/usr/share/bash-completion/completions/nfopaint' && complete -p nfopaint" >/dev/null \
  || { echo "the bash completion does not load"; exit 1; }
zcat "$root/usr/share/man/man1/nfopaint.1.gz" | grep -q '^\.B nfopaint \\-\\-convert\\-to' \
  || { echo "the manual page does not describe the converter"; exit 1; }
status=0
lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
grep -v '^running with root' "$scratch/lintian.log" || true
[ "$status" -eq 0 ] || { echo "lintian reports errors or warnings"; exit 1; }
# Debian's hardening, which lintian tells of only as information.
lintian -I --tag-display-limit 0 "$deb" 2>/dev/null | grep 'hardening-' && { echo "lintian: hardening missing"; exit 1; }
echo "lintian: no errors, no warnings, no hardening tags"
# The desktop entry names the window's class, and the program the entry.
grep -qx 'StartupWMClass=nfopaint' "$root/usr/share/applications/io.github.nfopaint.desktop" \
  || { echo "the desktop entry names no StartupWMClass"; exit 1; }
module=$(find "$root/usr/lib" -name nfopaint-window.so)
[ -n "$module" ] || { echo "the package holds no window module"; exit 1; }
strings "$root/usr/bin/nfopaint" "$module" >"$scratch/strings.txt"
grep -qx 'io.github.nfopaint' "$scratch/strings.txt" \
  || { echo "the program does not name its desktop file"; exit 1; }
# The packaged converter, with no display at all.
printf '\xc9\xcd\xbb\r\n' >"$scratch/frame.nfo"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/nfopaint" --convert-to png --outdir "$scratch" \
  "$scratch/frame.nfo"
[ -s "$scratch/frame.png" ] || { echo "the packaged converter wrote no picture"; exit 1; }
# And it reads that picture back as glyphs, through its picture module.
picture_module=$(find "$root/usr/lib" -name nfopaint-picture.so)
[ -n "$picture_module" ] || { echo "the package holds no picture module"; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/nfopaint" --convert-to nfo -o "$scratch/back.nfo" \
  "$scratch/frame.png"
[ -s "$scratch/back.nfo" ] || { echo "the packaged converter read no picture"; exit 1; }
desktop-file-validate "$root/usr/share/applications/io.github.nfopaint.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.nfopaint.metainfo.xml"

# The packaged program finds its window module: what Qt's GUI says of a
# platform it lacks comes from the module, which alone loads the GUI.
env QT_QPA_PLATFORM=nfopaint-none "$root/usr/bin/nfopaint" >"$scratch/window.log" 2>&1 || true
grep -q 'platform plugin "nfopaint-none"' "$scratch/window.log" \
  || { cat "$scratch/window.log"; echo "the packaged program cannot load its window"; exit 1; }
# Stripped: the debug information stays in the build.
for binary in "$root/usr/bin/nfopaint" "$module" "$picture_module"; do
  if readelf -S "$binary" | grep -q '\.debug_info'; then
    echo "$binary is not stripped"; exit 1
  fi
done
echo "packaged program: $(stat -c %s "$root/usr/bin/nfopaint") bytes, stripped"

update-mime-database "$root/usr/share/mime"
printf '\xb0\xb1\xb2' >"$scratch/picture.vkl"
printf 'release\r\n' >"$scratch/release.nfo"
printf 'release\r\n' >"$scratch/FILE_ID.DIZ"
printf '\xdb\xdb\r\n' >"$scratch/logo.asc"
export XDG_DATA_HOME="$root/usr/share" XDG_DATA_DIRS=/usr/share
vkl=$(xdg-mime query filetype "$scratch/picture.vkl")
nfo=$(xdg-mime query filetype "$scratch/release.nfo")
diz=$(xdg-mime query filetype "$scratch/FILE_ID.DIZ")
# .asc is also plain text and PGP armour: GLib, as the desktops do, weighs the
# globs and reads the content, where xdg-mime's fallback takes the first glob.
asc=$(gio info -a standard::content-type "$scratch/logo.asc" | sed -n 's/.*standard::content-type: //p')
echo "picture.vkl: $vkl; release.nfo: $nfo; FILE_ID.DIZ: $diz; logo.asc: $asc"
[ "$vkl" = application/x-nfopaint-grid ] && [ "$nfo" = text/x-nfo ] && [ "$diz" = text/x-nfo ] && [ "$asc" = text/x-nfo ]
# And the program opens both: "Open with" finds it by the types in its desktop file.
update-desktop-database "$root/usr/share/applications"
for type in application/x-nfopaint-grid text/x-nfo; do
  handler=$(xdg-mime query default "$type")
  echo "$type opens with: $handler"
  [ "$handler" = io.github.nfopaint.desktop ]
done

# An install into a prefix refreshes that prefix's databases itself: the
# types are known there with nothing run by hand.
prefix="$scratch/prefix"
cmake --install . --prefix "$prefix" >/dev/null
export XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS=/usr/share
for pair in "picture.vkl application/x-nfopaint-grid" "release.nfo text/x-nfo" "FILE_ID.DIZ text/x-nfo"; do
  set -- $pair
  got=$(xdg-mime query filetype "$scratch/$1")
  echo "installed into a prefix, $1: $got"
  [ "$got" = "$2" ] || { echo "the install left $1 as $got"; exit 1; }
done
[ -s "$prefix/share/applications/mimeinfo.cache" ] || { echo "the install did not refresh the desktop database"; exit 1; }
[ -s "$prefix/share/man/man1/nfopaint.1.gz" ] || { echo "the install put no manual page in place"; exit 1; }

# The uninstall removes exactly what the install wrote, and refreshes the
# databases: the prefix holds nothing but their caches, and no type opens with us.
cmake --build . --target uninstall >/dev/null
left=$(cd "$prefix" && find . -type f | grep -v '^\./share/mime/[^/]*$' | grep -v '^\./share/applications/mimeinfo.cache$' || true)
[ -z "$left" ] || { echo "the uninstall left: $left"; exit 1; }
for type in application/x-nfopaint-grid text/x-nfo; do
  handler=$(xdg-mime query default "$type")
  [ "$handler" != io.github.nfopaint.desktop ] || { echo "$type still opens with nfopaint after the uninstall"; exit 1; }
done
echo "uninstalled: only the databases' caches are left"
