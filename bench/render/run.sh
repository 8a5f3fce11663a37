#!/usr/bin/env bash
# Render speed of zoomscape-render beside XaoS's headless render, in one run:
#   - PNG frames (--frames-dir) at 640 x 480, counted once the picture fills the window
#     (from the file times of frame 300 to the last), with the mean size of those frames;
#   - the YUV4MPEG2 stream (--y4m) to a file and to /dev/null (the render without the
#     file system: the renderer refuses a run with no output), over the whole run;
#   - XaoS writing 200 PNG frames of a full-screen fractal (-render), from the file times.
#   bench/render/run.sh [--frames 1500] [--runs 1]
# ZOOMSCAPE_RENDER names the renderer (default build/tools/zoomscape-render); BEFORE names
# a second one (an older build, say) that runs beside it for a ratio.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
frames=1500 runs=1
while [ $# -gt 0 ]; do
  case $1 in
    --frames) frames=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--frames N] [--runs N]" >&2; exit 2 ;;
  esac
done
[ "$frames" -gt 400 ] || { echo "render: --frames must be above 400" >&2; exit 2; }
"$root/scripts/setup.sh" bench ||
  echo "render: the measuring tools could not be installed; going on with what is there" >&2
renderer=${ZOOMSCAPE_RENDER:-$root/build/tools/zoomscape-render}
[ -x "$renderer" ] || { echo "render: no renderer at $renderer" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zs-render.XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
mtime() { stat -c %.9Y "$1"; }
rate() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN {printf "%.1f", n / (b - a)}'; }

measure() {  # measure <label> <renderer>
  local label=$1 program=$2 dir=$work/frames start end last bytes
  rm -rf "$dir"
  "$program" --frames "$frames" --speed 4 --seed 7 --quiet --frames-dir "$dir" || {
    echo "$label: PNG run failed"; return; }
  last=$(printf '%s/frame-%05d.png' "$dir" $((frames - 1)))
  bytes=$(find "$dir" -name 'frame-*.png' -newer "$dir/frame-00300.png" -printf '%s\n' |
          awk '{s += $1; n++} END {printf "%d", n ? s / n / 1024 : 0}')
  printf '%-8s png %s frames/s (%d KB a frame)' "$label" \
    "$(rate $((frames - 1 - 300)) "$(mtime "$dir/frame-00300.png")" "$(mtime "$last")")" "$bytes"
  rm -rf "$dir"
  start=$(now)
  "$program" --frames "$frames" --speed 4 --seed 7 --quiet --y4m "$work/zoom.y4m" || {
    echo " y4m run failed"; return; }
  end=$(now)
  printf ', y4m %s frames/s' "$(rate "$frames" "$start" "$end")"
  rm -f "$work/zoom.y4m"
  start=$(now)
  "$program" --frames "$frames" --speed 4 --seed 7 --quiet --y4m /dev/null || {
    echo " y4m to /dev/null run failed"; return; }
  end=$(now)
  printf ', y4m to /dev/null %s frames/s\n' "$(rate "$frames" "$start" "$end")"
}

xaos_render() {
  command -v xaos >/dev/null || { echo "xaos     not installed"; return; }
  local dir=$work/xaos
  mkdir -p "$dir"
  cat >"$work/render.xaf" <<'XAF'
(initstate)
(formula 'mandel)
(maxiter 1000)
(view -0.7756837680090538 0.1364673682946901 3.2 2.4)
(zoomcenter -0.7756837680090538 0.1364673682946901)
(zoom)
(usleep 8000000)
XAF
  (cd "$work" && env -u DISPLAY HOME="$work" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen \
     xaos -render render.xaf -size 640x480 -renderframerate 25 -basename "$dir/f" >/dev/null 2>&1)
  local files
  mapfile -t files < <(ls "$dir"/f*.png 2>/dev/null | sort)
  [ ${#files[@]} -gt 2 ] || { echo "xaos     wrote no frames"; return; }
  printf 'xaos     png %s frames/s (%d frames, %d KB a frame)\n' \
    "$(rate $((${#files[@]} - 1)) "$(mtime "${files[0]}")" "$(mtime "${files[-1]}")")" \
    "${#files[@]}" "$(du -k -c "${files[@]}" | awk 'END {print $1}' | awk -v n=${#files[@]} '{printf "%d", $1 / n}')"
  rm -rf "$dir"
}

echo "render: $frames frames of 640x480 at speed 4, load $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$runs"); do
  [ "$runs" -gt 1 ] && echo "run $run"
  measure now "$renderer"
  [ -n "${BEFORE:-}" ] && measure before "$BEFORE"
  xaos_render
done
