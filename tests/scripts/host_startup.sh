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

run "no script" 1 "No Lua script specified" ""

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

# Arguments beyond the stack's initial room reach the main chunk; more than
# Lua's C stack limit allows are a run error, not a crash.
printf 'print(select("#", ...) .. " " .. select(300, ...))\nQuit()\n' >many.lua
run "300 arguments" 0 "300 300" "" many.lua $(seq 300)
report="Lua script run error:
stack overflow (too many arguments to script)"
# One-letter arguments keep the command line within Windows' 32767 characters.
run "10000 arguments" 1 "$report" "$report" many.lua $(printf 'x %.0s' $(seq 10000))

# Without a console the host's output is lost without an error, the pump
# finds no input (and, paused, does not wait for any), and the failure of
# its input query is the last error.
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
invalid_handle='The handle is invalid.'
# Wine has system texts of its own (docs/platforms.md).
[ "${CELLUA_TEST_PLATFORM:-}" = wine ] && invalid_handle='Invalid handle.'
printf 'warned\n%s\r\n\n' "$invalid_handle" >want
cmp -s want stderr || { echo "no console: standard error:"; cat -A stderr; fail=1; }

exit $fail
