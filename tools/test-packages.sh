#!/usr/bin/env bash
# Makes the packages and checks them as a user gets them:
# - the lean build (no tests, no benchmarks) in build-package/;
# - `cmake --install` with another prefix and DESTDIR puts every file where
#   it belongs;
# - the Debian package cellua_<version>_<arch>.deb: its name and Depends, the
#   man page, and the cellua it installs (unpacked into a scratch root) runs
#   an example on the headless console;
# - the Windows zip cellua-<version>-win64.zip from build-windows/: its
#   contents, and its cellua.exe runs an example under Wine.
# Exits non-zero at the first check that fails.
#   tools/test-packages.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CELLUA_JOBS:-4}
bash "$top/tools/setup.sh" --windows --packages

work=$(mktemp -d)
wine_stop=()
cleanup() {
  [ ${#wine_stop[@]} = 0 ] || bash "${wine_stop[@]}"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "test-packages: $*" >&2
  exit 1
}
need_file() { [ -f "$1" ] || fail "missing $1"; }

version=$(sed -n 's/^project(cellua VERSION \([0-9][0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
[ -n "$version" ] || fail "no version in the project line of CMakeLists.txt"
echo "cellua $version"

# What the installed hello.lua must leave on a headless screen.
check_hello_screen() {
  grep -qx 'Hello, world!' "$1" || { cat "$1" >&2; fail "$2: hello.lua did not greet"; }
}

# --- the lean build and cmake --install ---
build=$top/build-package
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build" -j"$jobs"
! grep -qE '^(GTest_DIR|benchmark_DIR|CELLUA_CLANGXX|__pkg_config_checked_(VTERM|NCURSESW)):' "$build/CMakeCache.txt" ||
  fail "the lean build looked for a test or benchmark dependency"

DESTDIR=$work/dest cmake --install "$build" --prefix /opt/cellua >/dev/null
stage=$work/dest/opt/cellua
for f in bin/cellua share/man/man1/cellua.1 share/doc/cellua/README.md share/doc/cellua/docs/api.md \
  share/doc/cellua/docs/headless.md share/doc/cellua/examples/hello.lua; do
  need_file "$stage/$f"
done
[ -x "$stage/bin/cellua" ] || fail "bin/cellua is not executable"
[ ! -e "$stage/share/doc/cellua/docs/cellua.1.in" ] || fail "the man page source was installed"
grep -q '/opt/cellua/share/doc/cellua/examples/' "$stage/share/man/man1/cellua.1" ||
  fail "the man page does not name the examples under the install prefix"

# --- the Debian package ---
rm -f "$build"/cellua_*.deb
(cd "$build" && cpack -G DEB)
deb=$build/cellua_${version}_$(dpkg --print-architecture).deb
need_file "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Names as a prefix: a library package may carry a suffix (libpng16-16t64).
for lib in libc6 liblua5.1-0 lua-bitop libpng16-16 zlib1g; do
  grep -qE "(^|, )$lib[a-z0-9]*( |,|$)" <<<"$depends" || fail "Depends lacks $lib"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"

root=$work/root
dpkg -x "$deb" "$root"
cellua=$root/usr/bin/cellua
man=$root/usr/share/man/man1/cellua.1
need_file "$man"
grep -q "^\.TH CELLUA 1 .*\"cellua $version\"" "$man" || fail "the man page does not show version $version"
grep -q '/usr/share/doc/cellua/examples/' "$man" || fail "the man page does not name the packaged examples"
# Every example the package ships is named where a user looks for it.
for example in "$root"/usr/share/doc/cellua/examples/*.lua; do
  name=$(basename "$example")
  grep -q "^\.B $name\$" "$man" || fail "the man page's FILES do not name $name"
  grep -q "\b$name\b" "$top/docs/README-windows.txt.in" || fail "the Windows README does not name $name"
done
warnings=$(groff -man -ww -z "$man" 2>&1) || fail "groff cannot format the man page"
[ -z "$warnings" ] || fail "the man page has formatting faults: $warnings"

shown=$("$cellua" --version </dev/null) || fail "the packaged cellua --version failed"
[ "$(head -n1 <<<"$shown")" = "cellua $version" ] || fail "the packaged cellua --version says: $shown"
CELLUA_HEADLESS=80x25 CELLUA_SCREEN="$work/screen" "$cellua" "$root/usr/share/doc/cellua/examples/hello.lua" \
  </dev/null >/dev/null || fail "the packaged cellua failed on hello.lua"
check_hello_screen "$work/screen" "the packaged cellua"
[ "$(dpkg-deb -f "$deb" Recommends)" = console-setup-linux ] || fail "the package does not recommend the console fonts"
# The man page's example of a game's test.
printf 'key down 0x27 scan=77\nquit\n' >"$work/keys.txt"
CELLUA_HEADLESS=80x25 CELLUA_INPUT="$work/keys.txt" CELLUA_PNG="$work/screen.png" CELLUA_TIMEOUT=5000 \
  "$cellua" "$root/usr/share/doc/cellua/examples/snake.lua" </dev/null >/dev/null ||
  fail "the packaged cellua failed to draw snake.lua"
[ "$(head -c 8 "$work/screen.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the packaged cellua wrote no PNG picture"
echo "the Debian package works: $(basename "$deb")"

# --- the Windows zip ---
windows=$top/build-windows
cmake -S "$top" -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$windows" -j"$jobs" --target cellua scriptrun
rm -f "$windows"/cellua-*-win64.zip
(cd "$windows" && cpack -G ZIP)
zip=$windows/cellua-$version-win64.zip
need_file "$zip"
(cd "$work" && cmake -E tar xf "$zip")
unpacked=$work/cellua-$version-win64
for f in cellua.exe README.txt examples/hello.lua docs/api.md; do
  need_file "$unpacked/$f"
done
grep -q "^cellua $version for Windows" "$unpacked/README.txt" || fail "README.txt does not show version $version"

wine=$(sed -n 's/^CELLUA_WINE:FILEPATH=//p' "$windows/CMakeCache.txt")
[ -n "$wine" ] || fail "no Wine in the Windows build's cache"
prefix=$windows/wineprefix
bash "$top/tests/win32/wine-prefix.sh" start "$wine" "$prefix"
wine_stop=("$top/tests/win32/wine-prefix.sh" stop "$wine" "$prefix")
shown=$(bash "$top/tests/win32/wine-exec.sh" "$wine" "$prefix" "$unpacked/cellua.exe" --version) ||
  fail "the zip's cellua.exe --version failed under Wine"
[ "$(head -n1 <<<"$shown" | tr -d '\r')" = "cellua $version" ] || fail "the zip's cellua.exe --version says: $shown"
status=0
CELLUA_HEADLESS=80x25 CELLUA_SCREEN="$work/wine-screen" bash "$top/tests/win32/wine-run.sh" "$wine" "$prefix" \
  "$windows/tests/scriptrun.exe" "$unpacked/cellua.exe" "$unpacked/examples/hello.lua" </dev/null >/dev/null || status=$?
[ $status = 0 ] || fail "the zip's cellua.exe failed on hello.lua under Wine (status $status)"
check_hello_screen "$work/wine-screen" "the zip's cellua.exe"
echo "the Windows zip works: $(basename "$zip")"
