#!/usr/bin/env bash
# Makes the pictures of the examples that README.md and docs/ show:
# each example runs on the headless console with the records of
# tools/pictures/NAME.input, and its screen at the end becomes
# docs/pictures/NAME.png (CELLUA_PNG).
#   tools/pictures.sh [path/to/cellua]     (default: build/cellua)
# The build runs it as the target "pictures" (cmake --build build -t pictures).
# Timing decides some frames (the demo's ball, the snake's food), so pictures
# made twice may differ a little.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cellua=$(realpath "${1:-$root/build/cellua}")
out=$root/docs/pictures
mkdir -p "$out"

# name         script     size
pictures="
demo           demo.lua   80x25
snake          snake.lua  60x20
keys           keys.lua   80x25
paint          paint.lua  80x25
paint-help     paint.lua  80x25
calc           calc.lua   64x18
life           life.lua   80x25
"
status=0
while read -r name script size; do
  [ -n "$name" ] || continue
  if ! CELLUA_HEADLESS=$size CELLUA_INPUT="$root/tools/pictures/$name.input" CELLUA_PNG="$out/$name.png" \
    CELLUA_TIMEOUT=30000 "$cellua" "$root/examples/$script" </dev/null >/dev/null; then
    echo "pictures: $name failed" >&2
    status=1
  fi
done <<<"$pictures"
# The window's picture needs the window front end and an X server of its own.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && "$cellua" --help | grep -q -- --window &&
  ! bash "$root/tools/window-picture.sh" "$cellua"; then
  echo "pictures: window-keys failed" >&2
  status=1
fi
exit $status
