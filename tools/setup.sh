#!/usr/bin/env bash
# Installs what building and testing cellua needs on Debian or Ubuntu, with
# apt, through sudo when not run as root. Installs only what is missing.
set -eu
packages=(
  build-essential cmake pkg-config
  liblua5.1-0-dev lua-bitop-dev
  libgtest-dev libbenchmark-dev
  libvterm-dev libncurses-dev
  clang libclang-rt-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} = 0 ] && exit 0
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
