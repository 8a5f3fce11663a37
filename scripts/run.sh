#!/usr/bin/env bash
# Installs what is missing, builds Zoomscape and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
mkdir -p out
build/tools/zoomscape-render --detail high --cycles 30 --png out/zoomscape.png
echo "run: the picture is in out/zoomscape.png"
