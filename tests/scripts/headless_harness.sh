#!/usr/bin/env bash
# The headless console as a test harness: the dump and quit records, numbered
# dumps, CELLUA_TIMEOUT, the dumps written however the run ends (quit,
# timeout, error, SIGTERM, SIGINT), a dump that cannot be written failing the
# run, and the warning for headless settings without CELLUA_HEADLESS.
#   headless_harness.sh path/to/cellua path/to/png_compare
set -u
cellua=$(realpath "$1")
png_compare=$(realpath "$2")
examples=$(realpath "$(dirname "$0")/../../examples")
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
fail=0
bad() { echo "$*"; fail=1; }

# A game that counts key presses on row 0 and never quits by itself.
cat >game.lua <<'LUA'
local presses = 0
debugprint("ready")
function KeyPressed() presses = presses + 1 WriteOutputCharacter(hOut, "presses " .. presses, 0, 0) end
function Update() Sleep(2) end
LUA
key='key down 0x41 char=a scan=30'

# expect NAME STATUS STDERR: the last run's status and standard error.
expect() {
  [ "$status" = "$2" ] || bad "$1: exit status $status, expected $2"
  [ "$(cat stderr)" = "$3" ] || { bad "$1: standard error:"; cat stderr; }
}
# screen NAME FILE TEXT: the first row of a screen dump.
screen() { [ "$(head -n1 "$2" 2>/dev/null)" = "$3" ] || bad "$1: $2 holds '$(head -n1 "$2" 2>/dev/null)', expected '$3'"; }
headless() { env CELLUA_HEADLESS=30x4 CELLUA_SCREEN=out.txt CELLUA_ATTRS=out.attrs CELLUA_PNG=out.png "$@"; }

# Frames: each dump record writes numbered dumps once the records before it
# are taken; quit ends the run with status 0 and the final dumps.
printf '%s\n' "$key" dump "$key" "$key" 'wait 20' dump "$key" quit "$key" >frames.input
headless CELLUA_INPUT=frames.input "$cellua" game.lua >/dev/null 2>stderr </dev/null
status=$?
expect frames 0 ready
screen frames out.txt.1 "presses 1"
screen frames out.txt.2 "presses 3"
screen frames out.txt "presses 4"
[ -f out.txt.3 ] && bad "frames: a third dump"
for f in out.attrs.1 out.attrs.2 out.attrs; do [ "$(head -c8 $f)" = 07070707 ] || bad "frames: $f"; done
"$png_compare" out.png.2 out.png >/dev/null && bad "frames: the second picture is the final one"
"$png_compare" out.png.1 out.png.2 >/dev/null && bad "frames: the first two pictures are the same"
cp out.png.2 again.png
printf '%s\n' "$key" "$key" "$key" quit >three.input
headless CELLUA_INPUT=three.input "$cellua" game.lua >/dev/null 2>stderr </dev/null
status=$?
expect "three presses" 0 ready
"$png_compare" again.png out.png || bad "three presses: the picture differs from the second frame's"
rm -f out.*

# Timeout: status 124 and a message, the dumps as the run left them.
printf '%s\n' "$key" >one.input
headless CELLUA_INPUT=one.input CELLUA_TIMEOUT=300 "$cellua" game.lua >/dev/null 2>stderr </dev/null
status=$?
expect timeout 124 "ready
cellua: headless run timed out after 300 ms"
screen timeout out.txt "presses 1"
[ -s out.png ] || bad "timeout: no picture"
rm -f out.*

# Signals: the dumps, then the signal's own end.
for sig in TERM INT; do
  rm -f stderr
  # Not through the function: $! must be cellua itself, not a subshell.
  env CELLUA_HEADLESS=30x4 CELLUA_SCREEN=out.txt CELLUA_PNG=out.png CELLUA_INPUT=one.input \
    "$cellua" game.lua >/dev/null 2>stderr </dev/null &
  pid=$!
  for _ in $(seq 500); do grep -q ready stderr 2>/dev/null && break; sleep 0.01; done
  sleep 0.05
  kill -s $sig $pid
  wait $pid
  status=$?
  want=$((128 + $(kill -l $sig)))
  expect "SIG$sig" $want ready
  screen "SIG$sig" out.txt "presses 1"
  [ -s out.png ] || bad "SIG$sig: no picture"
  rm -f out.*
done

# An error in the main chunk: status 1 and the report in the dump.
printf 'error("boom")\n' >boom.lua
headless "$cellua" boom.lua >/dev/null 2>stderr </dev/null
status=$?
expect error 1 "Lua script run error:
boom.lua:1: boom"
screen error out.txt "Lua script run error:"
rm -f out.*

# A script that never comes back to the console cannot be dumped safely:
# said so, with the timeout's status.
printf 'while true do end\n' >stuck.lua
CELLUA_HEADLESS=20x4 CELLUA_SCREEN=out.txt CELLUA_TIMEOUT=100 "$cellua" stuck.lua >/dev/null 2>stderr </dev/null
status=$?
expect stuck 124 "cellua: the script did not come back to the console; no dumps written"

# A dump that cannot be written fails a run that would have passed, the
# numbered ones too; the others are still written.
printf '%s\n' dump quit >dumpquit.input
CELLUA_HEADLESS=20x4 CELLUA_SCREEN=missing/out.txt CELLUA_ATTRS=out.attrs CELLUA_INPUT=dumpquit.input \
  "$cellua" game.lua >/dev/null 2>stderr </dev/null
status=$?
expect "unwritable dump" 1 "ready
cellua: cannot write missing/out.txt.1: No such file or directory
cellua: cannot write missing/out.txt: No such file or directory"
[ -f out.attrs ] && [ -f out.attrs.1 ] || bad "unwritable dump: the attribute dumps are missing"
CELLUA_HEADLESS=20x4 CELLUA_PNG=missing/out.png CELLUA_INPUT=dumpquit.input "$cellua" game.lua >/dev/null 2>stderr </dev/null
status=$?
expect "unwritable picture" 1 "ready
cellua: cannot write missing/out.png.1: No such file or directory
cellua: cannot write missing/out.png: No such file or directory"
rm -f out.*

# The worked example of docs/headless.md: two frames of the snake game.
printf '%s\n' dump 'wait 4000' dump quit >snake.input
CELLUA_HEADLESS=40x10 CELLUA_INPUT=snake.input CELLUA_SCREEN=frame.txt CELLUA_TIMEOUT=20000 \
  "$cellua" "$examples/snake.lua" >/dev/null 2>stderr </dev/null
status=$?
expect "snake example" 0 ""
grep -q 'Score 0' frame.txt.1 || bad "snake example: frame 1: $(cat frame.txt.1)"
grep -q 'Crashed!' frame.txt.2 || bad "snake example: frame 2: $(cat frame.txt.2)"

# Mistakes in the settings.
printf 'dump now\n' >bad.input
CELLUA_HEADLESS=20x4 CELLUA_INPUT=bad.input "$cellua" game.lua >/dev/null 2>stderr </dev/null
status=$?
expect "dump with a field" 1 "cellua: bad.input:1: unexpected 'now'"
for t in 0 -5 abc 10x; do
  CELLUA_HEADLESS=20x4 CELLUA_TIMEOUT=$t "$cellua" game.lua >/dev/null 2>stderr </dev/null
  status=$?
  expect "CELLUA_TIMEOUT=$t" 1 "cellua: CELLUA_TIMEOUT must be a number of milliseconds, 1 or more (got '$t')"
done
CELLUA_INPUT=one.input CELLUA_ATTRS=out.attrs CELLUA_TIMEOUT=5 "$cellua" game.lua >/dev/null 2>stderr </dev/null
status=$?
expect "without CELLUA_HEADLESS" 1 "cellua: CELLUA_INPUT, CELLUA_ATTRS, CELLUA_TIMEOUT ignored without CELLUA_HEADLESS
no terminal: run it in a terminal, or set CELLUA_HEADLESS=80x25"

exit $fail
