#!/usr/bin/env bash
# wine-run.sh WINE PREFIX SCRIPTRUN PROGRAM ARGS...
# Runs PROGRAM (cellua.exe) with ARGS under Wine on a pty of the size that
# CELLUA_HEADLESS names, through scriptrun.exe, which feeds CELLUA_INPUT and
# writes CELLUA_SCREEN and CELLUA_ATTRS as the headless console does.
# Without CELLUA_HEADLESS the program runs on the standard handles it is
# given, as cellua does without a console. The program's debugger output
# comes out on standard error; the exit status is the program's.
set -u
wine=$1 prefix=$2 runner=$3 program=$4
shift 4
here=$(dirname "$0")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Cases that Wine's console gets wrong find out from the module "platform".
export LUA_PATH="$here/lib/?.lua${LUA_PATH:+;$LUA_PATH}"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" CELLUA_DEBUG_LOG=$log
if [ -n "${CELLUA_HEADLESS:-}" ]; then
  python3 "$here/pty-run.py" "$CELLUA_HEADLESS" --timeout 50 -- "$wine" "$runner" "$program" "$@"
else
  # No console: the standard handles are the files the caller gave.
  timeout 50 "$wine" "$runner" "$program" "$@"
fi
status=$?
cat "$log" >&2
exit $status
