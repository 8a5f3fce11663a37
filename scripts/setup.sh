#!/usr/bin/env bash
# Installs the Debian packages Zoomscape needs; safe to run again, and silent when
# everything is already there.
#   scripts/setup.sh         building and running: the compiler, CMake, pkg-config, the
#                            libraries the programs link, and what they load at run time
#   scripts/setup.sh test    that, and everything the tests use (scripts/test.sh)
#   scripts/setup.sh bench   that, and what the benchmark scripts add (bench/present,
#                            bench/render measure the peer program and read their
#                            figures with Python)
# As root it calls apt-get itself; otherwise through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libxrandr-dev libwayland-dev libgl-dev libgl1-mesa-dri libimgui-dev
  libpng-dev libxxhash-dev
  # SDL draws a native Wayland window's title bar and borders through this plugin.
  libdecor-0-plugin-1-cairo
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libxss-dev
  xvfb xdotool x11-utils x11-xserver-utils openbox imagemagick scrot gifsicle
  clang libclang-rt-14-dev valgrind e2fsprogs util-linux
  desktop-file-utils appstream mandoc dpkg-dev lintian xdg-user-dirs
  weston
  xscreensaver xscreensaver-gl
  emscripten node-acorn chromium chromium-driver python3-selenium
)
bench_packages=(xaos python3)

case ${1:-} in
  "") ;;
  test) packages+=("${test_packages[@]}") ;;
  bench) packages+=("${test_packages[@]}" "${bench_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [test|bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
echo "setup: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
