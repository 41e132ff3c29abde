#!/usr/bin/env bash
# Life and the sprite blit of bench/engines/ on every engine, in one run:
# cellua on Lua 5.1 and on LuaJIT (a headless 240x67 console, every cell
# through buffer:Set, WriteOutput every frame), and the plain lua5.1 and
# luajit interpreters (Life without console calls; the blit on a cell buffer
# written in Lua). Ends with the LuaJIT build's speed-up over the Lua 5.1
# build and how far it stays from plain luajit.
#   bench/engines.sh [LUA51_BUILD [LUAJIT_BUILD]]   default: build, build-luajit
set -euo pipefail
cd "$(dirname "$0")/.."
lua51_build=${1:-build}
luajit_build=${2:-build-luajit}
scripts=bench/engines

# run ENGINE... SCRIPT: the script's report line, from cellua's debugger
# output or a plain interpreter's standard output.
run() {
  LUA_PATH="$scripts/?.lua" CELLUA_HEADLESS=240x67 "$@" 2>&1 >/dev/null </dev/null | grep -E '^(life|blit) ' ||
    LUA_PATH="$scripts/?.lua" "$@" </dev/null | grep -E '^(life|blit) '
}

# figure LINE: the first number of a report line.
figure() { sed -E 's/^[a-z]+ ([0-9.]+).*/\1/' <<<"$1"; }

declare -A life blit
engines=("cellua, Lua 5.1" "cellua, LuaJIT" "lua5.1, no console" "luajit, no console")
commands=("$lua51_build/cellua" "$luajit_build/cellua" "lua5.1" "luajit")
for i in "${!engines[@]}"; do
  name=${engines[$i]}
  command -v "${commands[$i]}" >/dev/null || { echo "missing: ${commands[$i]}" >&2; exit 1; }
  life[$name]=$(run "${commands[$i]}" "$scripts/life.lua")
  blit[$name]=$(run "${commands[$i]}" "$scripts/blit.lua")
done

printf '%-20s %s\n' "" "Life 240x67 / sprite blit 16x8"
for name in "${engines[@]}"; do
  printf '%-20s %s\n%-20s %s\n' "$name" "${life[$name]}" "" "${blit[$name]}"
done
ratio() { awk -v a="$(figure "$1")" -v b="$(figure "$2")" 'BEGIN { printf "%.1f", a / b }'; }
echo
echo "LuaJIT build over Lua 5.1 build: Life $(ratio "${life[cellua, Lua 5.1]}" "${life[cellua, LuaJIT]}")x," \
  "blit $(ratio "${blit[cellua, Lua 5.1]}" "${blit[cellua, LuaJIT]}")x"
echo "LuaJIT build over plain luajit:  Life $(ratio "${life[cellua, LuaJIT]}" "${life[luajit, no console]}")x" \
  "the time (console calls included)"
