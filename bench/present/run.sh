#!/usr/bin/env bash
# Frame timing, processor time and memory of the real zoomscape beside its floor and its
# peer, in one run under a private Xvfb with openbox:
#   - zoomscape at 640 x 480 with the pacing and detail asked for;
#   - a minimal SDL2 OpenGL window that clears and swaps at the same rate (minwindow.c);
#   - XaoS, a real-time fractal zoomer (Debian xaos), zooming for the same time.
# For each: frames shown per second, the present interval's median and the 99th
# percentile and maximum of its deviation from the period (from the median when unpaced),
# processor seconds per second (all threads), processor milliseconds per shown frame, and
# resident memory (now and peak). Start-up is left out: the count begins 3 s in.
#   bench/present/run.sh [--seconds 30] [--runs 1] [--sync clock|none|chrono|vblank]
#                        [--rate 60] [--detail low|medium|high] [--no-peers]
# ZOOMSCAPE names the binary (default build/app/zoomscape). Needs xaos for the peer.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

seconds=30 runs=1 sync=clock rate=60 detail=low peers=yes
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --sync) sync=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    --detail) detail=$2; shift 2 ;;
    --no-peers) peers=no; shift ;;
    *) echo "usage: $0 [--seconds S] [--runs N] [--sync MODE] [--rate HZ] [--detail LEVEL] [--no-peers]" >&2; exit 2 ;;
  esac
done

if [ -z "${ZS_PRESENT_INNER:-}" ]; then
  "$root/scripts/setup.sh" bench ||
    echo "present: the measuring tools could not be installed; going on with what is there" >&2
  export ZS_PRESENT_INNER=1 WITH_XVFB_WM=1
  exec "$root/platform/tests/with_xvfb.sh" "$0" --seconds "$seconds" --runs "$runs" \
    --sync "$sync" --rate "$rate" --detail "$detail" $([ $peers = no ] && echo --no-peers)
fi

zs_program=${ZOOMSCAPE:-$root/build/app/zoomscape}
[ -x "$zs_program" ] || { echo "present: no program at $zs_program (set ZOOMSCAPE)" >&2; exit 2; }
zs_program=$(cd "$(dirname "$zs_program")" && pwd)/$(basename "$zs_program")
# shellcheck source=../../app/tests/faults/drive.sh
. "$root/app/tests/faults/drive.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/zs-present.XXXXXX")
trap 'zs_kill; [ -n "${peer_pid:-}" ] && kill "$peer_pid" 2>/dev/null; rm -rf "$work"' EXIT
cc -O2 -o "$work/minwindow" "$here/minwindow.c" $(pkg-config --cflags --libs sdl2) -lGL || exit 1
cc -O2 -shared -fPIC -o "$work/swaplog.so" "$here/swaplog.c" -ldl || exit 1

warmup=3
ticks=$(getconf CLK_TCK)
mono() { python3 -c 'import time; print(time.monotonic_ns())'; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
status_kib() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status" 2>/dev/null; }
period_ms() {
  case $sync in clock) awk -v r="$rate" 'BEGIN {printf "%.6f", 1000 / r}' ;; *) echo 0 ;; esac
}

# measure <name> <pid> <present-times file>: one result line after the warm-up and the
# counted seconds.
measure() {
  local name=$1 pid=$2 times=$3 c0 c1 t0 t1 rss hwm figures cpu per_frame fps
  sleep "$warmup"
  t0=$(mono); c0=$(cpu_ticks "$pid")
  sleep "$seconds"
  t1=$(mono); c1=$(cpu_ticks "$pid")
  rss=$(status_kib "$pid" VmRSS); hwm=$(status_kib "$pid" VmHWM)
  if [ -z "$c0" ] || [ -z "$c1" ]; then echo "$name: ended before the count"; return; fi
  figures=$(python3 "$here/figures.py" "$times" "$t0" "$t1" "$(period_ms)")
  cpu=$(awk -v c="$((c1 - c0))" -v k="$ticks" -v t="$((t1 - t0))" 'BEGIN {printf "%.3f", c / k / (t / 1e9)}')
  fps=$(awk '{print $2}' <<<"$figures")
  per_frame=-
  [ "$fps" != - ] && per_frame=$(awk -v c="$cpu" -v f="$fps" 'BEGIN {printf "%.2f", 1000 * c / f}')
  printf '%-10s %s cpu-s/s %s cpu-ms/frame %s rss %d MB peak %d MB\n' "$name" "$figures" \
    "$cpu" "$per_frame" $((rss / 1024)) $((hwm / 1024))
}

run_zoomscape() {
  zs_run=$work/zoomscape
  rm -rf "$zs_run"; mkdir -p "$zs_run"
  local word
  word=$(tr '[:lower:]' '[:upper:]' <<<"$sync")
  printf 'Sync %s\nRate %s\nDetail %s\nXRes 640\n' "$word" "$rate" \
    "$(tr '[:lower:]' '[:upper:]' <<<"$detail")" >"$zs_run/zoomscape.config"
  zs_args=--frame-times  # the program's own present times, beside the swap log's
  zs_start LD_PRELOAD="$work/swaplog.so" SWAPLOG="$zs_run/presents"
  zs_close_box "Pix Zoomscape, the guide" 30 || { echo "zoomscape: no help box"; zs_kill; return; }
  local w
  w=$(zs_wait_output 30 zs_main_window) || { echo "zoomscape: no window"; zs_kill; return; }
  zs_geometry "$w"
  xdotool mousemove $((zs_ox + 320)) $((zs_oy + 240))
  measure zoomscape "$zs_pid" "$zs_run/presents"
  xdotool key Escape
  zs_finish 20
  [ "$zs_status" = 0 ] || { echo "zoomscape: quit ended with $zs_status"; zs_kill; }
  # The program's own figures, from its log.
  sed -n '/^Zoomer: pix/,/^$/p; /^  presents: /,/^$/p' "$zs_run/zoomscape.log" | sed 's/^/    log: /'
}

run_minwindow() {
  local hz=$rate
  [ "$sync" = none ] && hz=0
  LD_PRELOAD="$work/swaplog.so" SWAPLOG="$work/minwindow.presents" \
    "$work/minwindow" $((seconds + warmup + 2)) "$hz" &
  peer_pid=$!
  measure minwindow "$peer_pid" "$work/minwindow.presents"
  wait "$peer_pid"; peer_pid=""
}

run_xaos() {
  command -v xaos >/dev/null || { echo "xaos       not installed"; return; }
  cat >"$work/zoom.xaf" <<XAF
(initstate)
(formula 'mandel)
(maxiter 1000)
(view -0.7756837680090538 0.1364673682946901 3.2 2.4)
(zoomcenter -0.7756837680090538 0.1364673682946901)
(zoom)
(usleep $(( (seconds + warmup + 5) * 1000000 )))
(quit)
XAF
  (cd "$work" && HOME=$work XDG_RUNTIME_DIR=$work exec xaos -geometry 640x502+0+0 -play zoom.xaf \
     >"$work/xaos.out" 2>&1) &
  peer_pid=$!
  local w
  w=$(zs_wait_output 30 xdotool search --pid "$peer_pid" --onlyvisible) || {
    echo "xaos       no window"; kill "$peer_pid"; peer_pid=""; return; }
  w=$(head -n1 <<<"$w")
  python3 "$here/damage.py" "$w" $((seconds + warmup + 1)) >"$work/xaos.presents" &
  local counter=$!
  measure xaos "$peer_pid" "$work/xaos.presents"
  wait "$counter"
  kill "$peer_pid" 2>/dev/null; wait "$peer_pid" 2>/dev/null; peer_pid=""
}

echo "present: ${seconds}s counted, sync $sync at $rate Hz, detail $detail, load $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$runs"); do
  [ "$runs" -gt 1 ] && echo "run $run"
  run_zoomscape
  if [ $peers = yes ]; then
    run_minwindow
    run_xaos
  fi
done
