#!/usr/bin/env bash
# Makes docs/pictures/window-keys.png: the input inspector (examples/keys.lua)
# in the window front end on an X server of its own (Xvfb), typed at and
# clicked with real X input (xdotool, by X key codes), pictured by the window
# itself at exit (CELLUA_PNG). tools/pictures.sh runs it too.
#   tools/window-picture.sh [path/to/cellua]     (default: build/cellua)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cellua=$(realpath "${1:-$root/build/cellua}")
out=$root/docs/pictures/window-keys.png

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
read -r -t 20 display <&3
xvfb=$(pgrep -n -x Xvfb)
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=:$display SDL_VIDEODRIVER=x11

CELLUA_PNG=$out "$cellua" --window "$root/examples/keys.lua" </dev/null >/dev/null 2>&1 &
app=$!
window=$(xdotool search --sync --onlyvisible --pid $app | head -1)
xdotool windowfocus --sync "$window"
sleep 0.5
# h i, Shift+1, Caps Lock around a, the keypad's 7 without and with Num
# Lock, Right Ctrl, F5; a click and a wheel turn.
xdotool key --delay 40 43 31 keydown 50 key 10 keyup 50
xdotool key --delay 40 66 38 66 79 77 79 77 105 71
xdotool mousemove --window "$window" 250 200 click 1 click 4
sleep 0.5
xdotool key --delay 100 Escape Escape
wait $app
echo "window picture: $out"
