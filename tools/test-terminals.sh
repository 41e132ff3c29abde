#!/usr/bin/env bash
# The real-terminal tier: cellua in xterm, rxvt-unicode, st, kitty and
# alacritty on a virtual X display, driven by xdotool (tests/terminals/run.py):
# every key of a US keyboard against the Windows records, the mouse, and the
# palette shown and given back (from screenshots). Two to three minutes.
#   tools/test-terminals.sh [TERMINAL...]
# Builds in build/ when cellua is not built yet. Exits non-zero on a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --terminals
if [ ! -x build/cellua ]; then
  cmake -S . -B build
  cmake --build build -j"${CELLUA_JOBS:-4}" --target cellua
fi
python3 tests/terminals/run.py build/cellua "$@"
