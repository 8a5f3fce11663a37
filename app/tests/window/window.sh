#!/usr/bin/env bash
# The window as a user handles it, with the real zoomscape on a private Xvfb with openbox
# (see platform/tests/with_xvfb.sh), in a fresh folder of its own:
#   window.sh <zoomscape binary> <scenario>
set -u
here=$(cd "$(dirname "$0")" && pwd)
zs_program=$1
scenario=$2
. "$here/../faults/drive.sh"

zs_run=$(mktemp -d "${TMPDIR:-/tmp}/zs-window.XXXXXX")
failures=0
cleanup() {
  zs_kill
  if [ "$failures" -eq 0 ]; then rm -rf "$zs_run"; else echo "kept $zs_run for a look"; fi
}
trap cleanup EXIT

die() { fail "$*"; finish_report; exit 1; }
finish_report() {
  [ "$failures" -eq 0 ] && { echo "all checks passed"; return; }
  echo "$failures check(s) failed; stdout and stderr of the program:"
  cat "$zs_run/stdout.txt" "$zs_run/stderr.txt" 2>/dev/null | cut -c1-300 | tail -n 40
}

start_with_window() {  # start, close the guide, find the window
  zs_start "$@"
  zs_close_box "Pix Zoomscape, the guide" 30 || die "no help box at start"
  window=$(zs_wait_output 30 zs_main_window) || die "no zoomscape window"
  zs_geometry "$window"
}

quit_by_escape() {
  xdotool key --window "$window" Escape
  zs_finish 20
  check "Escape ends the run with status 0 (got $zs_status)" test "$zs_status" = 0
}

pointer() { xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/'; }

# Samples the pointer for $2 seconds; fails on the first place other than $1 ("x y").
pointer_stays() {
  local want=$1 seconds=$2 got
  for _ in $(seq $((seconds * 4))); do
    got=$(pointer)
    [ "$got" = "$want" ] || { echo "  pointer at $got, left at $want"; return 1; }
    sleep 0.25
  done
}

# --- the first cycles aim at the centre without taking the pointer there -----------------

pointer_left_alone() {
  # Outside the window (it opens at the screen's top-left corner), before the program starts.
  xdotool mousemove 1100 900
  start_with_window
  # The first three cycles last about seven seconds at the built-in speed.
  check "the pointer outside the window stays where it is" pointer_stays "1100 900" 3
  local x=$((zs_ox + 300)) y=$((zs_oy + 200))
  xdotool mousemove "$x" "$y"
  check "the pointer inside the window stays where it is" pointer_stays "$x $y" 2
  quit_by_escape
}

case $scenario in
  pointer-left-alone) pointer_left_alone ;;
  *) die "unknown scenario $scenario" ;;
esac
finish_report
[ "$failures" -eq 0 ]
