#!/usr/bin/env bash
# What cellua shows and the status it ends with when it cannot run a script
# (none given, a missing file, a syntax error, a failing main chunk, more
# arguments than Lua's stack takes), many arguments, and a run whose
# standard handles are plain files rather than a console.
#   host_startup.sh path/to/cellua
set -u
cellua=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0

# run NAME STATUS SCREEN STDERR [ARGS...]: a headless run in $work; the
# screen and standard error must match exactly (trailing blank lines aside).
run() {
  local name=$1 want_status=$2 want_screen=$3 want_stderr=$4
  shift 4
  rm -f screen
  CELLUA_HEADLESS=80x25 CELLUA_SCREEN=screen "$cellua" "$@" >stdout 2>stderr </dev/null
  local status=$?
  [ "$status" = "$want_status" ] || { echo "$name: exit status $status, expected $want_status"; fail=1; }
  [ "$(cat screen 2>/dev/null)" = "$want_screen" ] || { echo "$name: screen:"; cat screen; fail=1; }
  [ "$(cat stderr)" = "$want_stderr" ] || { echo "$name: standard error:"; cat stderr; fail=1; }
}

usage="usage: cellua [options] [--] script.lua [arguments for the script...]"
if [ "${CELLUA_TEST_PLATFORM:-}" = wine ]; then
  # On Windows standard error is the console too: the usage shows there first.
  run "no script" 1 "$usage
No Lua script specified" ""
  run "options only" 1 "$usage
No Lua script specified" "" --
else
  run "no script" 1 "No Lua script specified" "$usage"
  run "options only" 1 "No Lua script specified" "$usage" --
fi

# Options before the script: --help and --version print to standard output
# and end without a console; a bad option is named; -- ends the options.
# cli NAME STATUS STDOUT-PATTERN STDERR ARGS...: a line of standard output
# must match the grep pattern (an empty one: no output), STDERR exactly. On
# Windows both streams are the console, whose screen is checked instead.
cli() {
  local name=$1 want_status=$2 want_stdout=$3 want_stderr=$4
  shift 4
  rm -f screen
  CELLUA_HEADLESS=80x25 CELLUA_SCREEN=screen "$cellua" "$@" >stdout 2>stderr </dev/null
  local status=$?
  [ "$status" = "$want_status" ] || { echo "$name: exit status $status, expected $want_status"; fail=1; }
  if [ "${CELLUA_TEST_PLATFORM:-}" = wine ]; then
    grep -qE "${want_stdout:-.}" screen || { echo "$name: screen:"; cat screen; fail=1; }
    [ -z "$want_stderr" ] || grep -qF "$want_stderr" screen || { echo "$name: screen:"; cat screen; fail=1; }
    return
  fi
  if [ -z "$want_stdout" ]; then
    [ ! -s stdout ] || { echo "$name: standard output:"; cat stdout; fail=1; }
  else
    grep -qE "$want_stdout" stdout || { echo "$name: standard output:"; cat stdout; fail=1; }
  fi
  [ "$(cat stderr)" = "$want_stderr" ] || { echo "$name: standard error:"; cat stderr; fail=1; }
  [ ! -e screen ] || { echo "$name: a console was started"; fail=1; }
}
cli "--help" 0 "^usage: cellua " "" --help
[ "${CELLUA_TEST_PLATFORM:-}" = wine ] || cli "--help lists CELLUA_DEBUG" 0 "CELLUA_DEBUG=FILE" "" --help
cli "--help lists LUA_PATH" 0 "^  LUA_PATH, LUA_CPATH " "" --help
# The help fits an 80-column console without wrapping.
if [ "${CELLUA_TEST_PLATFORM:-}" != wine ]; then
  awk 'length > 79 { print "--help: wider than 79 columns: " $0; wide = 1 } END { exit wide }' stdout || fail=1
fi
cli "--version" 0 "^cellua [0-9]+\.[0-9]+\.[0-9]+$" "" --version
if [ "${CELLUA_TEST_ENGINE:-lua5.1}" = luajit ]; then
  cli "--version LuaJIT" 0 "^LuaJIT 2\.1\.[^ ]+ \(runs Lua 5\.1 scripts\)$" "" --version
  cli "--version bit" 0 "^bit: LuaJIT's own$" "" --version
else
  cli "--version Lua" 0 "^Lua 5\.1" "" --version
  cli "--version LuaBitOp" 0 "^LuaBitOp [0-9]" "" --version
fi
frontend=headless
[ "${CELLUA_TEST_PLATFORM:-}" = wine ] && frontend="Windows console"
cli "--version front end" 0 "^front end: $frontend\$" "" --version
tip=" (cellua --help lists the options)"
cli "unknown option" 1 "" "cellua: unknown option '-x'$tip" -x script.lua
cli "unknown long option" 1 "" "cellua: unknown option '--frobnicate'$tip" --frobnicate
cli "value for a flag" 1 "" "cellua: option '--help' takes no value$tip" --help=yes
# --codepage: 65001 makes UTF-8 text one character a cell; another value is
# refused before any console starts.
printf 'Write(hOut, "caf\\195\\169 ")\nprint(GetScreenBufferInfo(hOut).CursorPosition.X)\nQuit()\n' >cafe.lua
run "--codepage 65001" 0 "café 5" "" --codepage 65001 cafe.lua
run "--codepage=437" 0 "caf├⌐ 6" "" --codepage=437 cafe.lua
if [ "${CELLUA_TEST_PLATFORM:-}" != wine ]; then
  cli "--codepage 1252" 1 "" "cellua: the code page must be 437 or 65001 (got '1252')" --codepage 1252 cafe.lua
fi
printf 'print("dash " .. select("#", ...) .. " " .. tostring(...))\nQuit()\n' >-x.lua
run "-- then a dash script" 0 "dash 2 --help" "" -- -x.lua --help -y
run "options end at the script" 0 "dash 1 --version" "" ./-x.lua --version

report="Lua script load error:
cannot open missing.lua: No such file or directory"
run "missing file" 1 "$report" "$report" missing.lua

printf 'local x = = 1\n' >syntax.lua
report="Lua script load error:
syntax.lua:1: unexpected symbol near '='"
run "syntax error" 1 "$report" "$report" syntax.lua

printf 'function Update() debugprint("FAIL Update ran") end\nerror("boom " .. select("#", ...))\n' >boom.lua
report="Lua script run error:
boom.lua:2: boom 2"
run "run error" 1 "$report" "$report" boom.lua x y

# A script that starts with a UTF-8 byte-order mark loads, with or without a
# '#' line after the mark; line numbers count as in the file.
printf '\xef\xbb\xbfprint("bom " .. select("#", ...))\n\nerror("on line 3")\n' >bom.lua
report="Lua script run error:
bom.lua:3: on line 3"
run "byte-order mark" 1 "bom 1
$report" "$report" bom.lua x
printf '\xef\xbb\xbf#!/usr/bin/env cellua\nprint("bom hash")\nerror("on line 3")\n' >bomhash.lua
report="Lua script run error:
bomhash.lua:3: on line 3"
run "byte-order mark and #" 1 "bom hash
$report" "$report" bomhash.lua

# require finds modules beside the script from any working directory, after
# the standard path: LUA_PATH's module of a name comes first.
mkdir -p game/shapes elsewhere override
printf 'local util = require "util"\nlocal shapes = require "shapes"\nprint(util.name .. " " .. shapes.name)\nQuit()\n' >game/main.lua
printf 'return { name = "util" }\n' >game/util.lua
printf 'return { name = "shapes" }\n' >game/shapes/init.lua
printf 'return { name = "override" }\n' >override/util.lua
cd elsewhere
run "require beside the script" 0 "util shapes" "" ../game/main.lua
run "require beside an absolute path" 0 "util shapes" "" "$work/game/main.lua"
LUA_PATH="$work/override/?.lua" run "LUA_PATH first" 0 "override shapes" "" ../game/main.lua
cd "$work"

# Arguments beyond the stack's initial room reach the main chunk; more than
# Lua's C stack limit allows are a run error, not a crash.
printf 'print(select("#", ...) .. " " .. select(300, ...))\nQuit()\n' >many.lua
run "300 arguments" 0 "300 300" "" many.lua $(seq 300)
report="Lua script run error:
stack overflow (too many arguments to script)"
# One-letter arguments keep the command line within Windows' 32767 characters.
run "10000 arguments" 1 "$report" "$report" many.lua $(printf 'x %.0s' $(seq 10000))

# A debugger output file that cannot be opened is said at once, before the
# console takes the screen, and the run goes on.
if [ "${CELLUA_TEST_PLATFORM:-}" != wine ]; then
  printf 'debugprint("lost")\nQuit()\n' >debug.lua
  CELLUA_DEBUG=missing/debug.log run "CELLUA_DEBUG unopenable" 0 "" \
    "cellua: CELLUA_DEBUG: cannot open missing/debug.log: No such file or directory; the debugger output is dropped" \
    debug.lua
fi

# On POSIX a run with neither a terminal nor the headless console asked for
# has nothing to show the console on: it says so and ends. setsid leaves it
# without a controlling terminal, whatever runs the tests.
if [ "${CELLUA_TEST_PLATFORM:-}" != wine ]; then
  printf 'Quit()\n' >quit.lua
  env -u CELLUA_HEADLESS setsid -w "$cellua" quit.lua >stdout 2>stderr </dev/null
  status=$?
  [ "$status" = 1 ] || { echo "no terminal: exit status $status, expected 1"; fail=1; }
  want="no terminal: run it in a terminal, or set CELLUA_HEADLESS=80x25"
  [ "$(cat stderr)" = "$want" ] || { echo "no terminal: standard error:"; cat stderr; fail=1; }
  [ ! -s stdout ] || { echo "no terminal: standard output got:"; cat stdout; fail=1; }
  exit $fail
fi

# On Windows, without a console the host's output is lost without an error,
# the pump finds no input (and, paused, does not wait for any), and the
# failure of its input query is the last error.
cat >nocon.lua <<'LUA'
print("lost")
warning("warned")
local frames = 0
function Update()
  frames = frames + 1
  if frames == 1 then
    debugprint(GetLastError())
    Pause(true)
  else
    Quit()
  end
end
LUA
env -u CELLUA_HEADLESS "$cellua" nocon.lua >stdout 2>stderr </dev/null
status=$?
[ "$status" = 0 ] || { echo "no console: exit status $status, expected 0"; fail=1; }
[ ! -s stdout ] || { echo "no console: standard output got:"; cat stdout; fail=1; }
# Wine has system texts of its own (docs/platforms.md).
invalid_handle='Invalid handle.'
printf 'warned\n%s\r\n\n' "$invalid_handle" >want
cmp -s want stderr || { echo "no console: standard error:"; cat -A stderr; fail=1; }

exit $fail
