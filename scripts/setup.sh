#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Zoomscape need.
# Safe to run again: it is silent when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libxrandr-dev libxss-dev libgl-dev libgl1-mesa-dri libimgui-dev libpng-dev
  libxxhash-dev
  xvfb xdotool x11-utils x11-xserver-utils openbox imagemagick scrot gifsicle
  clang libclang-rt-14-dev valgrind e2fsprogs util-linux
  desktop-file-utils appstream mandoc dpkg-dev
  libwayland-dev weston
  xscreensaver xscreensaver-gl
  emscripten node-acorn chromium chromium-driver python3-selenium
)

# The benchmark scripts (bench/present, bench/render) also measure the peer program and
# read their figures with Python: "setup.sh bench" adds those. The tests need neither.
if [ "${1:-}" = bench ]; then
  packages+=(xaos python3)
fi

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
