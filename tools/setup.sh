#!/usr/bin/env bash
# Installs what building and testing cellua needs on Debian or Ubuntu, with
# apt, through sudo when not run as root. Installs only what is missing.
#
#   tools/setup.sh             the POSIX build and its tests
#   tools/setup.sh --windows   also the Windows cross build and its tests
#                              under Wine (see the Windows section below)
#   tools/setup.sh --packages  also what making and checking the packages
#                              needs (tools/test-packages.sh)
#   tools/setup.sh --terminals also the terminal emulators, the virtual X
#                              display and the tools that drive it
#                              (tools/test-terminals.sh)
# The options combine.
set -eu
packages=(
  build-essential cmake pkg-config
  liblua5.1-0-dev lua-bitop-dev
  libluajit-5.1-dev
  libgtest-dev libbenchmark-dev
  # The plain interpreters bench/engines.sh compares the two builds with.
  lua5.1 luajit
  libvterm-dev libncurses-dev
  libpng-dev zlib1g-dev console-setup-linux
  clang libclang-rt-dev
  # The window front end (SDL2; the build leaves it out without it) and its
  # tests: an X server of its own, real X input, screenshots.
  libsdl2-dev libx11-dev xvfb xdotool x11-apps
)
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo

# --- Windows: MinGW-w64, Wine and the source packages the build compiles ---
# The win32-threads flavour of MinGW-w64: cellua starts no threads, and this
# flavour links no winpthread runtime, so the executable needs only system
# DLLs. dpkg-dev unpacks the source packages (apt-get source); python3 runs
# the pty that gives Wine a console.
windows=0
for option in "$@"; do
  case $option in
    --windows) windows=1 ;;
    --packages)
      # dpkg-shlibdeps (dpkg-dev) computes the Depends of the .deb, from the
      # libraries that file finds the executable to be linked with; groff
      # checks the man page.
      packages+=(dpkg-dev file groff-base)
      ;;
    --terminals)
      # Five terminal emulators, each with its own TERM; Xvfb and xdotool
      # for real X key and mouse events; xwd (x11-apps) for screenshots;
      # Mesa's software OpenGL (libgl1-mesa-dri) for kitty and alacritty; a
      # monospace font; python3 runs the driver.
      packages+=(xterm rxvt-unicode stterm kitty alacritty
        xvfb xdotool x11-apps libgl1-mesa-dri fonts-dejavu-core python3)
      ;;
    *)
      echo "usage: $0 [--windows] [--packages] [--terminals]" >&2
      exit 2
      ;;
  esac
done
if [ $windows = 1 ]; then
  packages+=(
    gcc-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
    wine wine64
    dpkg-dev python3
  )
fi

# apt-get source needs a deb-src entry. Derive one from the machine's own
# Debian entries when none exists: a deb822 file gains deb-src in its Types,
# a classic list gains a deb-src copy of each deb line.
ensure_deb_src() {
  local changed=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -qE '^Types:.*\bdeb-src\b' "$f" && return 0
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -qE '^[[:space:]]*deb-src[[:space:]]' "$f" && return 0
  done
  for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list.d/ubuntu.sources; do
    [ -f "$f" ] || continue
    $sudo sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' "$f"
    changed=1
  done
  if [ $changed = 0 ] && [ -f /etc/apt/sources.list ] && grep -qE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list; then
    grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list | sed -E 's/^([[:space:]]*)deb([[:space:]])/\1deb-src\2/' |
      $sudo tee /etc/apt/sources.list.d/cellua-deb-src.list >/dev/null
    changed=1
  fi
  [ $changed = 1 ] && need_update=1
  return 0
}

need_update=0
if [ $windows = 1 ]; then
  ensure_deb_src
  # apt-get source finds nothing until the deb-src lists have been fetched.
  ls /var/lib/apt/lists/*_source_Sources* >/dev/null 2>&1 || need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} = 0 ] && [ $need_update = 0 ] && exit 0
$sudo apt-get update -qq
[ ${#missing[@]} = 0 ] && exit 0
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
