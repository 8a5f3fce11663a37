#!/usr/bin/env bash
# Makes the README's pictures from the zoom itself: zoomscape-render flies a fixed seed
# with the autopilot steering, one of its frames becomes the still (the renderer's own PNG,
# untouched) and a stretch of its frames the looping GIF.
#
# The frames are the same for the same build and options; the GIF's bytes may differ
# between versions of ImageMagick and gifsicle, whose quantisers and lossy coder are not
# fixed. Nothing is built here: give the build folder that holds tools/zoomscape-render.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: scripts/make_preview.sh [options] BUILD_DIR
Renders a flight with BUILD_DIR/tools/zoomscape-render and writes OUT/zoomscape.png
(one frame at the window size) and OUT/zoomscape-preview.gif (a looping stretch at half
the window size). Needs ImageMagick's convert and gifsicle.
  --out DIR       where the two images go (default docs/ of this repository)
  --seed N        seed of the start picture (default 3)
  --window WxH    size of the rendered frames (default 480x320)
  --first N       first frame of the animation (default 2680: the start of a cycle)
  --frames N      frames in the animation (default 22)
  --step N        rendered frames per animation frame (default 6: 10 a second)
  --still N       frame that becomes the still (default 2800)
  --help          this text
EOF
}

fail() {
  echo "make_preview: $1" >&2
  exit "${2:-1}"
}

here=$(cd "$(dirname "$0")" && pwd)
out=$(dirname "$here")/docs
seed=3
window=480x320
first=2680
frames=22
step=6
still=2800
build=

number() {
  [[ $2 =~ ^[0-9]+$ ]] || { usage >&2; fail "$1 needs a whole number, not '$2'" 2; }
}

while [ $# -gt 0 ]; do
  case $1 in
    --help) usage; exit 0 ;;
    --out|--seed|--window|--first|--frames|--step|--still)
      [ $# -ge 2 ] || { usage >&2; fail "$1 needs a value" 2; }
      case $1 in
        --out) out=$2 ;;
        --window)
          [[ $2 =~ ^[0-9]+x[0-9]+$ ]] || { usage >&2; fail "--window needs WxH, not '$2'" 2; }
          window=$2 ;;
        *) number "$1" "$2"; printf -v "${1#--}" '%s' "$((10#$2))" ;;
      esac
      shift 2 ;;
    -*) usage >&2; fail "unknown option $1" 2 ;;
    *)
      [ -z "$build" ] || { usage >&2; fail "one build folder only" 2; }
      build=$1; shift ;;
  esac
done
[ -n "$build" ] || { usage >&2; fail "no build folder given" 2; }
[ "$frames" -ge 1 ] && [ "$step" -ge 1 ] || { usage >&2; fail "--frames and --step must be at least 1" 2; }
render=$build/tools/zoomscape-render
[ -x "$render" ] || fail "$render is missing: build the project first" 2
for tool in convert gifsicle; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh test installs it)" 2
done

started=$(date +%s.%N)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The zoom mode has no way to start late: render from the first frame up to the last one
# wanted, and keep only those.
last=$((first + (frames - 1) * step))
[ "$still" -gt "$last" ] && last=$still
"$render" --frames $((last + 1)) --window "$window" --seed "$seed" --autopilot \
  --frames-dir "$work/frames" --quiet || fail "zoomscape-render failed"

picked=()
for ((i = 0; i < frames; i++)); do
  picked+=("$(printf '%s/frames/frame-%05d.png' "$work" $((first + i * step)))")
done

# The window shows 60 frames a second; a GIF counts its delays in hundredths.
delay=$(((step * 100 + 30) / 60))
# Halving with a box filter averages each 2x2 block, which keeps the picture's grain
# without the aliasing of a coarser render. One palette of 64 colours, chosen over all
# frames, keeps the hues of the picture from frame to frame; undithered, since dither noise
# on top of the grain costs more bytes than it buys. gifsicle's lossy coder then brings a
# second of the zoom to under 200 KB, its streaks lost in the grain at this size.
convert "${picked[@]}" -filter Box -resize 50% "$work/half-%03d.png" || fail "convert failed"
convert "$work"/half-*.png -append +dither -colors 64 -unique-colors "$work/palette.png" \
  || fail "convert failed"
convert -delay "$delay" "$work"/half-*.png +dither -remap "$work/palette.png" -loop 0 \
  "$work/full.gif" || fail "convert failed"
gifsicle -O3 --lossy=400 "$work/full.gif" -o "$work/preview.gif" || fail "gifsicle failed"

mkdir -p "$out" || fail "cannot make $out"
cp "$(printf '%s/frames/frame-%05d.png' "$work" "$still")" "$out/zoomscape.png" \
  || fail "cannot write $out/zoomscape.png"
cp "$work/preview.gif" "$out/zoomscape-preview.gif" || fail "cannot write $out/zoomscape-preview.gif"

finished=$(date +%s.%N)
echo "rendered $((last + 1)) frames of $window (seed $seed)"
echo "$out/zoomscape.png: frame $still, $(stat -c %s "$out/zoomscape.png") bytes"
echo "$out/zoomscape-preview.gif: $frames frames $first..$last every $step, $(stat -c %s "$out/zoomscape-preview.gif") bytes"
awk -v a="$started" -v b="$finished" 'BEGIN { printf "took %.1f s\n", b - a }'
