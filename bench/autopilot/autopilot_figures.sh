#!/usr/bin/env bash
# The flat-frame figures of the autopilot against the centre cursor: MINUTES of zoom at the
# default 60 Hz (speed 2, low detail, 640x480, off-screen) for seeds 1, 2 and 3, both
# steerings side by side, then the autopilot's cost per cycle beside a cycle's synthesis.
#   bench/autopilot/autopilot_figures.sh [BUILD_DIR] [MINUTES]
set -euo pipefail
build=${1:-build}
minutes=${2:-20}
frames=$((minutes * 60 * 60))
unset DISPLAY WAYLAND_DISPLAY
for seed in 1 2 3; do
  for steering in centre autopilot centre-grown; do
    nice "$build/bench/autopilot/autopilot_flat" "$seed" "$steering" "$frames" &
  done
done
wait
"$build/bench/autopilot/autopilot_bench" --benchmark_min_time=0.5
