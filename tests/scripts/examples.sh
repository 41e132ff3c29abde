#!/usr/bin/env bash
# The examples run on the headless console with the input their pictures
# are made from (tools/pictures/NAME.input): each ends with status 0, no
# error report, and shows what it is for.
#   examples.sh path/to/cellua
set -u
cellua=$(realpath "$1")
root=$(realpath "$(dirname "$0")/../..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# name        script     size   text the screen must show
cases="
demo          demo.lua   80x25  cellua demo
snake         snake.lua  60x20  Score 0
keys          keys.lua   80x25  MouseWheel    amount 65416 (-1 notches)
paint         paint.lua  80x25  colour C ██ #e76856
paint-help    paint.lua  80x25  Changing a colour changes every cell painted in it
calc          calc.lua   64x18  = 28.27433388
life          life.lua   80x25  Life   generation
"
while read -r name script size text; do
  [ -n "$name" ] || continue
  CELLUA_HEADLESS=$size CELLUA_INPUT="$root/tools/pictures/$name.input" CELLUA_SCREEN="$work/$name.txt" \
    CELLUA_TIMEOUT=20000 "$cellua" "$root/examples/$script" </dev/null >/dev/null 2>"$work/stderr"
  status=$?
  [ $status = 0 ] || { echo "$name: exit status $status"; cat "$work/stderr"; fail=1; }
  grep -qF -- "$text" "$work/$name.txt" || { echo "$name: no '$text' on the screen:"; cat "$work/$name.txt"; fail=1; }
  if grep -q 'Lua script .*error' "$work/$name.txt"; then echo "$name: an error report"; fail=1; fi
done <<<"$cases"
exit $fail
