#!/usr/bin/env bash
# Installs what is missing, builds cellua and runs every test.
#   tools/test.sh              build in build/
#   tools/test.sh --sanitize   build in build-asan/ with AddressSanitizer and
#                              UndefinedBehaviorSanitizer
#   tools/test.sh --luajit     build in build-luajit/ on LuaJIT in place of
#                              Lua 5.1
# Exits non-zero when the build or any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
options=()
case "${1:-}" in
  "") ;;
  --sanitize)
    build=build-asan
    options=(-DCELLUA_SANITIZE=ON)
    # Leak checks are on by default only where the sanitizer runtime decides
    # so; ask for them. A test may still turn them off for itself.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    ;;
  --luajit)
    build=build-luajit
    options=(-DCELLUA_LUA=luajit)
    ;;
  *)
    echo "usage: $0 [--sanitize | --luajit]" >&2
    exit 2
    ;;
esac

bash tools/setup.sh
cmake -S . -B "$build" "${options[@]}"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
