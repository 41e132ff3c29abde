#!/usr/bin/env bash
# wine-exec.sh WINE PREFIX PROGRAM ARGS...
# Runs a console-less test program under Wine. Its output passes through a
# file, so that no background Wine process keeps the test's output open.
set -u
wine=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
shift 2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$wine" "$@" </dev/null >"$log" 2>&1
status=$?
cat "$log"
exit $status
