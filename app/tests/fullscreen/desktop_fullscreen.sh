#!/usr/bin/env bash
# F11 and --fullscreen desktop with the real zoomscape on a private Xvfb with openbox and
# extra display modes (see platform/tests/with_xvfb.sh): the client area becomes the
# screen's size with no change of the display mode, and F11 gives the 640 x 480 window back.
#   desktop_fullscreen.sh <zoomscape binary>
set -u
here=$(cd "$(dirname "$0")" && pwd)
zs_program=$1
. "$here/../faults/drive.sh"

zs_make_run desktop
die() { fail "$*"; exit 1; }

screen_size=$(xdpyinfo 2>/dev/null | awk '/dimensions:/{print $2; exit}')
current_mode() { xrandr --current 2>/dev/null | awk '/\*/{print $1; exit}'; }
desktop_mode=$(current_mode)

# The window is looked up afresh each time: the first one found may be the one the window
# layer makes before the pixel format is known and then replaces.
client_size() { window=$(zs_main_window); zs_geometry "$window"; echo "${zs_width}x${zs_height}"; }
client_place() { window=$(zs_main_window); zs_geometry "$window"; echo "${zs_ox},${zs_oy}"; }

wait_size() {  # wait_size <WxH> [seconds]: until the client area has that size
  for _ in $(seq $((${2:-10} * 10))); do
    [ "$(client_size)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# The display mode is sampled while the switch happens: a change and its undoing within
# the wait would otherwise go unseen.
mode_stays() {  # mode_stays <seconds>
  for _ in $(seq $(($1 * 10))); do
    [ "$(current_mode)" = "$desktop_mode" ] || { echo "  display mode became $(current_mode)"; return 1; }
    sleep 0.1
  done
}

start() {  # start [options...]
  zs_args="--no-guide $*"
  : >"$zs_run/stderr.txt"  # this run's alone
  zs_start
  zs_args=""
  zs_wait_output 30 zs_main_window >/dev/null || die "no zoomscape window"
  sleep 1
  window=$(zs_main_window)
}

quit_by_escape() {
  zs_escape_and_finish "$window"
  check "Escape ends the run with status 0 (got $zs_status)" test "$zs_status" = 0
}

# --- F11 from the window and back ----------------------------------------------------------
start
check "the window opens at 640x480 (got $(client_size))" wait_size 640x480
xdotool key --window "$window" F11
check "F11: the display mode stays $desktop_mode" mode_stays 3
check "F11: the client area is the screen's $screen_size (got $(client_size))" wait_size "$screen_size"
check "F11: it covers the screen from its corner (got $(client_place))" test "$(client_place)" = "0,0"
# The zoom fills the screen: with the pointer on the screen's centre the first detail
# grows there, not in the middle of the old 640 x 480 corner.
xdotool mousemove $((${screen_size%x*} / 2)) $((${screen_size#*x} / 2))
sleep 4
import -window root "$zs_run/full.png" 2>/dev/null
centre=$(convert "$zs_run/full.png" -crop "48x48+$((${screen_size%x*} / 2 - 24))+$((${screen_size#*x} / 2 - 24))" \
         -colorspace gray -format '%[fx:maxima]' info: 2>/dev/null)
check "F11: the picture's detail is at the screen's centre (brightest grey there ${centre:-none})" \
  awk -v v="${centre:-0}" 'BEGIN{exit !(v > 0.05)}'
zs_menu_command "save settings"
check "save in the desktop fullscreen keeps the window's width" grep -q '^XRes         640 $' "$zs_run/zoomscape.config"
check "save keeps the window, not a fullscreen mode" grep -q '^FullScreen   NO $' "$zs_run/zoomscape.config"
xdotool key --window "$window" F11
check "F11 again: the display mode stays $desktop_mode" mode_stays 2
check "F11 again: back to 640x480 (got $(client_size))" wait_size 640x480
quit_by_escape
check "the log names the switch" grep -q "^GLwindow::DesktopFullScreen ${screen_size/x/ x } $" "$zs_run/zoomscape.log"

# --- --fullscreen desktop from the start ---------------------------------------------------
start --fullscreen desktop
check "--fullscreen desktop: the client area is the screen's (got $(client_size))" wait_size "$screen_size"
check "--fullscreen desktop: the display mode stays $desktop_mode" mode_stays 2
xdotool key --window "$window" F11
check "F11 from there: the 640x480 window (got $(client_size))" wait_size 640x480
quit_by_escape

if [ "$failures" -ne 0 ]; then cut -c1-300 "$zs_run/stderr.txt" | tail -n 20; fi
[ "$failures" -eq 0 ] && echo "all checks passed"
[ "$failures" -eq 0 ]
