#!/usr/bin/env bash
# The layers run one way: the window library links no converter, the
# commands and widgets take nothing from the window, and the io and render
# headers include each other in one direction only.
# usage: check_structure.sh SOURCE_DIR
set -euo pipefail
cd "$1"
failed=0
fail() { echo "$1"; failed=1; }

grep -q 'nfopaint_convert' ui/CMakeLists.txt && fail "ui/CMakeLists.txt links the converter"

headers_of() { find "$1" -maxdepth 1 -name '*.h' -printf '%f\n'; }
# Whether a file of $2 includes a header of folder $1.
includes_from() {
  local folder=$1; shift
  local names
  names=$(headers_of "$folder" | sed 's/\./\\./g' | paste -sd '|')
  [ -n "$names" ] && grep -lE "#include \"($names)\"" "$@" 2>/dev/null || true
}

for f in $(includes_from ui/window ui/commands/* ui/widgets/*); do
  fail "$f includes a header of ui/window"
done
io_on_render=$(includes_from canvas/render canvas/io/*.h)
render_on_io=$(includes_from canvas/io canvas/render/*.h)
if [ -n "$io_on_render" ] && [ -n "$render_on_io" ]; then
  fail "canvas/io and canvas/render include each other: $io_on_render; $render_on_io"
fi
[ "$failed" -eq 0 ] && echo "the layers run one way"
exit "$failed"
