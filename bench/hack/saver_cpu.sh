#!/usr/bin/env bash
# Processor time of Zoomscape as a screen-saver hack (30 Hz, the autopilot steering) under
# the real xscreensaver daemon, beside the floor of anything drawn through SDL2 and Mesa: a
# minimal OpenGL window that clears and swaps at the same 30 Hz (bench/present/minwindow.c),
# both on a private 640 x 480 Xvfb with openbox, one after the other in one run.
#   bench/hack/saver_cpu.sh [SECONDS]    (default 60; ZOOMSCAPE names the binary)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-60}
if [ -z "${ZS_SAVER_INNER:-}" ]; then
  export ZS_SAVER_INNER=1 WITH_XVFB_WM=1 WITH_XVFB_SCREEN=640x480x24
  exec "$root/platform/tests/with_xvfb.sh" "$0" "$seconds"
fi
program=${ZOOMSCAPE:-$root/build/app/zoomscape}
work=$(mktemp -d "${TMPDIR:-/tmp}/zs-saver-cpu.XXXXXX")
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/minwindow" "$root/bench/present/minwindow.c" $(pkg-config --cflags --libs sdl2) -lGL || exit 1

hack=$(ZS_SAVER_MEASURE=$seconds "$root/app/tests/hack/xscreensaver.sh" "$program" |
       sed -n 's/^hack under the screen saver: \([0-9.]*\) CPU-s\/s.*/\1/p')
"$work/minwindow" "$((seconds + 3))" 30 &
floor_pid=$!
sleep 3
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
before=$(ticks $floor_pid)
sleep "$seconds"
after=$(ticks $floor_pid)
wait $floor_pid
floor=$(awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN {printf "%.3f", t / hz / s}')
echo "over $seconds s at 640 x 480, 30 Hz: zoomscape hack ${hack:-?} CPU-s/s, minimal GL window $floor CPU-s/s"
awk -v h="${hack:-0}" -v f="$floor" 'BEGIN { if (f > 0) printf "ratio hack / floor: %.2f\n", h / f }'
