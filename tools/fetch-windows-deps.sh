#!/usr/bin/env bash
# Fetches the sources the Windows build compiles, from Debian's source
# packages, into DEST (a folder of the build tree):
#   DEST/lua5.1/src/     Lua 5.1.5, with Debian's patches applied
#   DEST/luabitop/bit.c  LuaBitOp 1.0.2 as Debian's redis package carries it,
#                        security fixes included
# Runs once per DEST; a later run finds the stamp and does nothing. Needs a
# deb-src entry and dpkg-dev (tools/setup.sh --windows provides both).
set -eu
dest=${1:?usage: fetch-windows-deps.sh DEST}
stamp="$dest/.fetched"
[ -f "$stamp" ] && exit 0

mkdir -p "$dest"
work=$(mktemp -d "$dest/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT

fetch() {
  # apt-get source downloads the .dsc and tarballs and unpacks them with
  # dpkg-source, which applies the package's patches.
  if ! (cd "$work" && apt-get source -qq "$1" >"$work/$1.log" 2>&1); then
    cat "$work/$1.log" >&2
    echo "fetch-windows-deps: apt-get source $1 failed (is there a deb-src entry? run tools/setup.sh --windows)" >&2
    exit 1
  fi
}

fetch lua5.1
lua_dir=$(find "$work" -maxdepth 1 -type d -name 'lua5.1-*' | head -n1)
if [ -z "$lua_dir" ] || ! grep -q '#define LUA_RELEASE.*"Lua 5\.1\.5"' "$lua_dir/src/lua.h"; then
  echo "fetch-windows-deps: the lua5.1 source package is not Lua 5.1.5" >&2
  exit 1
fi

fetch redis
bit_c=$(find "$work" -maxdepth 5 -path '*/deps/lua/src/lua_bit.c' | head -n1)
if [ -z "$bit_c" ] || ! grep -qE '#define LUA_BITOP_VERSION[[:space:]]+"1\.0\.2"' "$bit_c"; then
  echo "fetch-windows-deps: redis carries no LuaBitOp 1.0.2 (deps/lua/src/lua_bit.c)" >&2
  exit 1
fi

rm -rf "$dest/lua5.1" "$dest/luabitop"
mkdir -p "$dest/lua5.1" "$dest/luabitop"
cp -r "$lua_dir/src" "$dest/lua5.1/src"
cp "$bit_c" "$dest/luabitop/bit.c"
sed -n 's/^#define LUA_RELEASE[[:space:]]*//p' "$lua_dir/src/lua.h" >"$dest/VERSIONS"
sed -n 's/^#define LUA_BITOP_VERSION[[:space:]]*/LuaBitOp /p' "$bit_c" >>"$dest/VERSIONS"
touch "$stamp"
