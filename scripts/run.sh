#!/usr/bin/env bash
# Installs what is missing, builds Zoomscape and starts it. The program keeps its settings
# (zoomscape.config) and its log (zoomscape.log) in the folder it runs in: here, out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
mkdir -p out
cd out
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display is set (DISPLAY); start Zoomscape from a desktop session" >&2
fi
exec ../build/app/zoomscape
