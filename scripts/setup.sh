#!/usr/bin/env bash
# Installs the Debian packages that are missing, as root or through sudo;
# apt-get update runs only when something is missing.
#   scripts/setup.sh run   what building and running the editor need (./run)
#   scripts/setup.sh test  that, and what the tests, the package check and
#                          the benchmark need (./test, bench/run)
set -euo pipefail

need=${1:-test}
case "$need" in
  run | test) ;;
  *) echo "usage: scripts/setup.sh run|test" >&2; exit 2 ;;
esac

# Building and running: the compiler and build tools, Qt 6, FreeType,
# Fontconfig (read early at start), zlib, libpng, minizip, chafa (pictures
# into glyphs) and Qt's readers of WebP and other pictures, the Terminus font that the
# program embeds, the IBM PC's fonts that it reads at run time, and Python
# for the build's generated files (the icon, the glyphs' names).
run_packages=(
  cmake ninja-build g++ pkg-config python3
  qt6-base-dev libfreetype-dev libfontconfig-dev zlib1g-dev libpng-dev libminizip-dev libchafa-dev libglib2.0-dev qt6-image-formats-plugins fonts-terminus-otb fonts-pc
)
# The tests: a real X server and input for the real-window suite, figlet and
# toilet (the references of the lettering fonts), clang's
# fuzzer for the text decoder, the package tools and the desktop's file-type
# databases for the package check, Google Benchmark, the X11 headers of the
# latency probe, and ansilove and chafa, the converter's yardsticks, for
# bench/run.
test_packages=(
  xvfb xdotool x11-apps x11-utils figlet toilet toilet-fonts
  clang libclang-rt-14-dev
  dpkg-dev lintian binutils desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
  libglib2.0-bin
  libbenchmark-dev libx11-dev libxtst-dev ansilove chafa
)

missing_of() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

missing=($(missing_of "${run_packages[@]}"))
if [ "$need" = test ]; then
  missing_test=($(missing_of "${test_packages[@]}"))
else
  missing_test=()
fi

if [ ${#missing[@]} -gt 0 ] || [ ${#missing_test[@]} -gt 0 ]; then
  [ ${#missing[@]} -eq 0 ] || echo "Installing what building and running nfopaint need: ${missing[*]}"
  [ ${#missing_test[@]} -eq 0 ] || echo "Installing what the tests, the package check and the benchmark need: ${missing_test[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}" "${missing_test[@]}"
fi
