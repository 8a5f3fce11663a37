#!/usr/bin/env bash
# Render speed of the zoom at a large picture, to the YUV4MPEG2 stream (/dev/null) and to
# PNG frames, with the writers' and rasteriser's default threads and with --threads 1:
#   bench/render/large.sh [--frames 10000] [--from 8500] [--size 4096x2304] [--window 1920x1080]
# The seed's four pixels take about eleven cycles to fill a window of such a picture (720
# frames each at speed 2), so besides the whole run the frames from --from on are counted
# alone: the grown picture, which is what a video shows. Both rates come from the progress
# line (frames done and frames per second since the start give the time of each line).
# ZOOMSCAPE_RENDER names the renderer (default build/tools/zoomscape-render).
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
frames=10000 from=8500 size=4096x2304 window=1920x1080 from_given=""
while [ $# -gt 0 ]; do
  case $1 in
    --frames) frames=$2; shift 2 ;;
    --from) from=$2; from_given=1; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --window) window=$2; shift 2 ;;
    *) echo "usage: $0 [--frames N] [--from N] [--size WxH] [--window WxH]" >&2; exit 2 ;;
  esac
done
# No figure "from frame N" for a picture that has not yet grown over the window.
if [ "$from" -ge "$frames" ]; then
  if [ -n "$from_given" ]; then echo "large: --from must be below --frames" >&2; else
    echo "large: --frames $frames ends before the picture has grown over the window (frame $from, --from): give more frames" >&2
  fi
  exit 2
fi
renderer=${ZOOMSCAPE_RENDER:-$root/build/tools/zoomscape-render}
[ -x "$renderer" ] || { echo "large: no renderer at $renderer" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zs-large.XXXXXX")
trap 'rm -rf "$work"' EXIT

# rates <progress file>: the whole run's rate and that from frame $from on.
rates() {
  tr '\r' '\n' <"$1" | sed -n 's|.* \([0-9]*\)/[0-9]* frames, \([0-9.]*\) fps.*|\1 \2|p' |
    awk -v from="$from" '
      $2 > 0 {
        t = $1 / $2
        if ($1 >= from && !seen) { seen = 1; d0 = $1; t0 = t }
        d = $1; last = t
      }
      END {
        if (!seen || last <= t0) { printf "no figures"; exit }
        printf "%.1f frames/s in all, %.1f frames/s from frame %d", d / last, (d - d0) / (last - t0), d0
      }'
}

measure() {  # measure <label> <output options...>
  local label=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY "$renderer" --frames "$frames" --size "$size" \
    --window "$window" --seed 7 "$@" 2>"$work/progress" >/dev/null || {
    echo "$label: run failed: $(tr '\r' '\n' <"$work/progress" | tail -1)"; return; }
  printf '%-18s %s\n' "$label" "$(rates "$work/progress")"
  rm -rf "$work/frames"
}

echo "large: $frames frames of $window from a $size picture at speed 2, $(nproc) processors," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
measure "y4m" --y4m /dev/null
measure "y4m --threads 1" --y4m /dev/null --threads 1
measure "png" --frames-dir "$work/frames"
measure "png --threads 1" --frames-dir "$work/frames" --threads 1
