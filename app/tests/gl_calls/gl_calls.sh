#!/usr/bin/env bash
# The real program's OpenGL calls, frame by frame, on the X server in DISPLAY (started by
# platform/tests/with_xvfb.sh): libzs_gl_calls, preloaded, writes one line per presented
# frame (see platform/testgl/gl_calls.h). A few cycles at speed 4 unpaced, then Escape.
#   gl_calls.sh <zoomscape binary> <libzs_gl_calls.so> single|double
set -u
here=$(cd "$(dirname "$0")" && pwd)
zs_program=$(realpath "$1")
counter=$(realpath "$2")
buffering=$3
. "$here/../faults/drive.sh"

zs_run=$(mktemp -d "${TMPDIR:-/tmp}/zs-gl-calls.XXXXXX")
failures=0
trap 'zs_kill; [ "$failures" -eq 0 ] && rm -rf "$zs_run"' EXIT
calls=$zs_run/gl_calls.txt

if [ "$buffering" = double ]; then present=swap; word=YES; else present=finish; word=NO; fi
printf 'DoubleBuffer %s\nSpeed 4\nSync NONE\n' "$word" >"$zs_run/zoomscape.config"
# A sanitizer build wants its run-time library first; the counter comes before it here.
zs_start LD_PRELOAD="$counter" ZS_GL_CALLS_LOG="$calls" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
zs_close_box "Pix Zoomscape, the guide" 30 || fail "no help box at start"
zs_wait_output 30 zs_main_window >/dev/null || fail "no zoomscape window"
touch "$calls"
# Three cycles of a 768 x 512 picture at speed 4: 3 x (32 strip frames + 6 upload frames).
for _ in $(seq 600); do
  [ -f "$calls" ] && [ "$(wc -l <"$calls")" -ge 114 ] && break
  sleep 0.1
done
xdotool key Escape
zs_finish 20
check "the run ends with status 0 (got $zs_status)" test "$zs_status" = 0

# Per frame: how it was presented, texture creations, tile uploads, points, tile strips.
read -r frames wrong made made_late uploads multiple pointless strayed unstripped <<<"$(awk -v present="$present" '
  { for (i = 2; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } }
  { frames++ }
  $1 != present || (present == "swap" && v["finish"] != 0) { wrong++ }
  { made += v["teximage"] }
  NR > 1 && v["teximage"] != 0 { made_late++ }
  v["subimage"] == 1 { uploads++ }
  v["subimage"] > 1 { multiple++ }
  v["subimage"] == 1 && v["points"] != 1 { pointless++ }
  v["subimage"] == 0 && v["points"] != 0 { strayed++ }
  v["strips"] < 1 || v["strips"] > 6 { unstripped++ }
  END { printf "%d %d %d %d %d %d %d %d %d\n", frames, wrong, made, made_late, uploads, multiple,
        pointless, strayed, unstripped }' "$calls")"
check "at least three cycles of frames counted (got $frames)" test "$frames" -ge 114
check "every frame presented by $present alone ($wrong others)" test "$wrong" = 0
check "the textures of both sets made once, before the first frame (12, got $made, $made_late later)" \
  test "$made" = 12 -a "$made_late" = 0
check "at least two pictures uploaded, a tile a frame (got $uploads, $multiple frames with more)" \
  test "$uploads" -ge 12 -a "$multiple" = 0
check "each upload frame draws its point, no other frame does ($pointless, $strayed)" \
  test "$pointless" = 0 -a "$strayed" = 0
check "every frame draws the plane, at most its 6 tiles ($unstripped frames do not)" test "$unstripped" = 0
[ "$failures" -eq 0 ] || { echo "kept $zs_run"; head -n 5 "$calls"; }
exit $((failures > 0))
