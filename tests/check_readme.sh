#!/usr/bin/env bash
# Runs every command that the README and the user's guide show, so that
# neither can drift from the program: the install goes into a temporary
# home's ~/.local, the converter runs on the fixtures. The README's two
# commands are the ones that run this check, and are not run again here.
# usage: check_readme.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The ```sh blocks of one part of a document (from its heading to the next of its level).
blocks() {
  awk -v part="$2" '
    /^## / { inside = ($0 == part) }
    inside && /^```sh$/ { on = 1; next }
    on && /^```$/ { on = 0; print "# --"; next }
    on { print }
  ' "$source_dir/$1"
}

run_part() {
  local doc=$1 part=$2 dir=$3 commands
  commands=$(blocks "$doc" "$part")
  [ -n "$commands" ] || { echo "$doc has no commands under \"$part\""; exit 1; }
  echo "$doc, $part:"
  while IFS= read -r line; do
    [ -n "$line" ] && [ "${line#\#}" = "$line" ] || continue
    echo "  \$ $line"
    (cd "$dir" && HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" PATH="$build_dir:$PATH" \
      bash -euo pipefail -c "$line") >"$scratch/out.log" 2>&1 \
      || { cat "$scratch/out.log"; echo "failed: $line"; exit 1; }
  done <<<"$commands"
}

# The install and the uninstall, from the source folder, with the build
# folder the guide names standing for this one.
[ "$build_dir" = "$source_dir/build" ] || { echo "the guide's commands build in $source_dir/build"; exit 1; }
mkdir -p "$scratch/home"
run_part docs/manual.md "## Install and uninstall" "$source_dir"
left=$(cd "$scratch/home" && find . -type f | grep -v '^\./\.local/share/mime/[^/]*$' \
  | grep -v '^\./\.local/share/applications/mimeinfo.cache$' || true)
[ -z "$left" ] || { echo "after the guide's install and uninstall, left: $left"; exit 1; }
ls "$build_dir"/nfopaint_*.deb >/dev/null || { echo "the guide's package command made no package"; exit 1; }

# The converter, on a tree of releases made of the fixtures: a folder each.
releases() {
  work=$1
  for f in "$source_dir"/tests/fixtures/nfo/*.nfo; do
    name=$(basename "$f"); mkdir -p "$work/releases/${name%.*}"; cp "$f" "$work/releases/${name%.*}/"
  done
  mkdir -p "$work/releases/syncwx"
  cp "$source_dir/tests/fixtures/corpus/KenDB3__syncWXremix/FILE_ID.DIZ" "$work/releases/syncwx/"
}
releases "$scratch/readme"
run_part README.md "## Converting without a window" "$scratch/readme"
for f in "$scratch"/readme/releases/*/*.nfo; do
  name=$(basename "$f"); stem=${name%.*}; folder=$(basename "$(dirname "$f")")
  [ -s "$scratch/readme/pictures/$folder/$stem.png" ] || { echo "the README's conversion wrote no pictures/$folder/$stem.png"; exit 1; }
done
for f in backlash.png backlash.txt; do
  [ -s "$scratch/readme/$f" ] || { echo "the README's conversion wrote no $f"; exit 1; }
done
work="$scratch/work"
releases "$work"
run_part docs/manual.md "## The converter" "$work"
for f in "$work"/releases/*/*.nfo "$work"/releases/*/FILE_ID.DIZ; do
  name=$(basename "$f"); stem=${name%.*}; folder=$(basename "$(dirname "$f")")
  [ -s "$work/pictures/$folder/$stem.png" ] || { echo "the guide's conversion wrote no pictures/$folder/$stem.png"; exit 1; }
  [ -s "$(dirname "$f")/$stem.png" ] || { echo "the guide's recipe wrote no picture beside $f"; exit 1; }
done
for f in backlash.png backlash.txt; do
  [ -s "$work/$f" ] || { echo "the guide's conversion wrote no $f"; exit 1; }
done
# Lettering, with a TheDraw collection in the user's font folder.
mkdir -p "$scratch/home/.local/share/nfopaint/fonts" "$scratch/lettering"
cp "$source_dir/tests/fixtures/tdf/udm1x.tdf" "$scratch/home/.local/share/nfopaint/fonts/"
run_part README.md "## Lettering" "$scratch/lettering"
[ -s "$scratch/lettering/header.nfo" ] || { echo "the README's lettering wrote no header.nfo"; exit 1; }
rm -rf "$scratch/home/.local/share/nfopaint"
echo "every command of the README and of the guide's install, uninstall, converter and lettering parts ran"
