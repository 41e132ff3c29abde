#!/usr/bin/env bash
# Runs one script test: tests/scripts/NAME.lua in the real executable on a
# headless console, then checks what a user would see.
#
# Directives, each on a line of the script of its own:
#   --! size COLSxROWS     console size (default 80x25)
#   --! status N           expected exit status (default 0)
#   --! args A B ...       further command-line arguments for the script
#   --! env NAME=VALUE     an extra environment variable (may repeat)
#   --! only wine          runs only under Wine; elsewhere the test is skipped
#                          (status 77, CTest's SKIP_RETURN_CODE)
#   --! memory KB          runs with the address space limited to KB kilobytes
#                          (skipped in a sanitizer build, whose runtime cannot
#                          start under such a limit: CELLUA_SANITIZED=1)
# Files beside the script, each optional:
#   NAME.input             scripted input records (CELLUA_INPUT)
#   NAME.screen            the expected screen at exit (CELLUA_SCREEN), exact
#   NAME.attrs             the expected attributes at exit (CELLUA_ATTRS), exact
#   NAME.stderr            the expected standard error (debug output), exact
#   NAME.png               the expected picture at exit (CELLUA_PNG), pixel for
#                          pixel, compared by the program CELLUA_PNG_COMPARE names
# Any line of standard error that starts with "FAIL" fails the test; the
# helper library tests/scripts/lib/check.lua writes such lines.
set -u
cellua=$1
script=$2
dir=$(dirname "$script")
base="${script%.lua}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

directive() { sed -n "s/^--! $1 //p" "$script"; }
only=$(directive only | tail -n1)
if [ -n "$only" ] && [ "$only" != "${CELLUA_TEST_PLATFORM:-posix}" ]; then
  echo "runs only on $only"
  exit 77
fi
memory=$(directive memory | tail -n1)
if [ -n "$memory" ] && [ "${CELLUA_SANITIZED:-0}" = 1 ]; then
  echo "no address-space limit under the sanitizers"
  exit 77
fi
size=$(directive size | tail -n1); size=${size:-80x25}
want_status=$(directive status | tail -n1); want_status=${want_status:-0}
read -r -a args <<<"$(directive args | tail -n1)"
envs=()
while IFS= read -r line; do [ -n "$line" ] && envs+=("$line"); done < <(directive env)

input=()
[ -f "$base.input" ] && input=(CELLUA_INPUT="$base.input")
[ -f "$base.png" ] && input+=(CELLUA_PNG="$work/png")

[ -n "$memory" ] && ulimit -v "$memory"
env CELLUA_HEADLESS="$size" CELLUA_SCREEN="$work/screen" CELLUA_ATTRS="$work/attrs" LUA_PATH="$dir/lib/?.lua" \
  "${input[@]}" "${envs[@]}" "$cellua" "$script" "${args[@]}" \
  >"$work/stdout" 2>"$work/stderr" </dev/null
status=$?

fail=0
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"; fail=1
fi
if grep -q '^FAIL' "$work/stderr"; then
  grep '^FAIL' "$work/stderr"; fail=1
fi
if [ -f "$base.screen" ] && ! diff -u "$base.screen" "$work/screen"; then
  echo "screen differs from $base.screen"; fail=1
fi
if [ -f "$base.attrs" ] && ! diff -u "$base.attrs" "$work/attrs"; then
  echo "attributes differ from $base.attrs"; fail=1
fi
if [ -f "$base.png" ] && ! "${CELLUA_PNG_COMPARE:?names the picture comparer}" "$base.png" "$work/png"; then
  kept="$PWD/$(basename "$base").png"
  cp "$work/png" "$kept" 2>/dev/null && echo "picture differs from $base.png (the one made is $kept)"
  fail=1
fi
if [ -f "$base.stderr" ] && ! diff -u "$base.stderr" "$work/stderr"; then
  echo "standard error differs from $base.stderr"; fail=1
fi
if [ $fail != 0 ]; then
  echo "--- stderr"; cat "$work/stderr"
  [ -f "$work/screen" ] && { echo "--- screen"; cat "$work/screen"; }
fi
exit $fail
