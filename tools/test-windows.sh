#!/usr/bin/env bash
# Builds the Windows executable with MinGW-w64 and runs the script tests on
# it under Wine. Run from anywhere; the build tree is build-windows/ at the
# top of the repository unless a folder is given.
#   tools/test-windows.sh [BUILD_DIR]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-windows}
jobs=${CELLUA_JOBS:-4}
bash "$top/tools/setup.sh" --windows
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake"
cmake --build "$build" -j"$jobs"
# Only system DLLs: anything else would have to ship beside cellua.exe.
dlls=$(x86_64-w64-mingw32-objdump -p "$build/cellua.exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
for dll in $dlls; do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll) ;;
    *) echo "cellua.exe needs $dll, which is not a system DLL" >&2; exit 1 ;;
  esac
done
echo "cellua.exe imports: $(echo $dlls)"
# The calls that some consoles lack are looked up at run time
# (platform/win32/optional.h); a static import of one would stop the
# program before main wherever it is missing.
optional='GetConsole(History|Selection)Info|SetConsoleHistoryInfo|(Get|Set)ConsoleScreenBufferInfoEx|GetCurrentConsoleFont|GetConsoleOriginalTitleA'
if x86_64-w64-mingw32-objdump -p "$build/cellua.exe" | grep -Ew "$optional"; then
  echo "cellua.exe imports a console call that is to be resolved at run time" >&2
  exit 1
fi
ctest --test-dir "$build" --output-on-failure -j"$jobs"
