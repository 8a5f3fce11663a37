#!/usr/bin/env bash
# The window's frame after the ways out of a fullscreen, with the real zoomscape on a
# private 1920 x 1080 Xvfb with openbox and the extra 640 x 480 and 800 x 600 modes (see
# platform/tests/with_xvfb.sh): after F11 twice, after a windowed size from the menu over
# F11's fullscreen, and after F11 in a fullscreen mode, the window has the window
# manager's frame (_NET_FRAME_EXTENTS), sizing hints that let it be resized, and its size.
# Or (lacking) a fullscreen mode the screen lacks, 1024 x 768 on a 1920 x 1080 screen with
# no other mode: the picture fills the mode set instead, to the screen's edges.
#   window_frame.sh <zoomscape binary> frame|lacking
set -u
here=$(cd "$(dirname "$0")" && pwd)
zs_program=$1
part=$2
. "$here/../faults/drive.sh"

zs_make_run frame
die() { fail "$*"; exit 1; }

screen_size=$(xdpyinfo 2>/dev/null | awk '/dimensions:/{print $2; exit}')
screen_w=${screen_size%x*}
screen_h=${screen_size#*x}

client_size() { window=$(zs_main_window); zs_geometry "$window"; echo "${zs_width}x${zs_height}"; }

wait_size() {  # wait_size <WxH> [seconds]: until the client area has that size
  for _ in $(seq $((${2:-10} * 10))); do
    [ "$(client_size)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# The frame openbox puts round the window: left, right, top, bottom in pixels, or nothing.
frame_extents() {
  local w; w=$(zs_main_window); [ -n "$w" ] || return 0
  xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | awk -F' = ' '/=/{gsub(/ /, "", $2); print $2}'
}
# A title bar: the frame's top is taller than its sides.
framed() {
  local e
  for _ in $(seq 50); do
    e=$(frame_extents)
    if [ -n "$e" ]; then
      IFS=, read -r left right top bottom <<<"$e"
      [ "$top" -gt "$left" ] && [ "$top" -gt 10 ] && return 0
    fi
    sleep 0.1
  done
  echo "  frame extents: ${e:-none}"
  return 1
}
# Resizable: the size hints name no minimum and maximum that pin the window's size.
resizable() {
  local hints min max
  local w; w=$(zs_main_window)
  hints=$([ -n "$w" ] && xprop -id "$w" WM_NORMAL_HINTS 2>/dev/null)
  min=$(awk '/minimum size:/{print $NF}' <<<"$hints")
  max=$(awk '/maximum size:/{print $NF}' <<<"$hints")
  if [ -n "$max" ] && [ "$min" = "$max" ]; then
    echo "  size fixed at $max by the hints"
    return 1
  fi
  return 0
}

check_window() {  # check_window <what> <WxH>
  check "$1: framed (title bar and borders)" framed
  check "$1: resizable" resizable
  check "$1: the client area is $2 (got $(client_size))" wait_size "$2"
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
  window=$(zs_main_window)  # a fullscreen mode's window is a new one
  zs_escape_and_finish "$window"
  check "Escape ends the run with status 0 (got $zs_status)" test "$zs_status" = 0
  zs_kill
}

f11() {  # f11 <WxH expected after it>
  xdotool key --window "$(zs_main_window)" F11
  wait_size "$1" 10 || echo "  after F11 the client area is $(client_size), not $1"
  sleep 0.5
}

if [ "$part" = frame ]; then
start
check_window "at the start" 640x480
# A size of the user's own, as if dragged by the frame's corner.
xdotool windowsize "$window" 700 500
check "the window takes a size by hand (got $(client_size))" wait_size 700x500
f11 "$screen_size"
f11 700x500
check_window "F11 twice" 700x500

f11 "$screen_size"
zs_menu_command "display/windowed/ 800 x 600 " || die "the menu could not be driven"
check_window "a windowed size from the menu over F11's fullscreen" 800x600

zs_menu_command "display/fullscreen/ 640 x 480 " || die "the menu could not be driven"
check "the fullscreen mode 640 x 480 (got $(client_size))" wait_size 640x480
f11 640x480
check_window "F11 in a fullscreen mode" 640x480
quit_by_escape
fi

# --- a fullscreen mode the screen lacks ---------------------------------------------------------
# Fast, so that the picture has grown to the screen's edges within the wait, and aimed at
# the left edge: a picture narrower than the screen drifts away from that side and leaves it
# black for as long as the pointer stays there.
if [ "$part" = lacking ]; then
printf 'Speed        4 \n' >"$zs_run/zoomscape.config"
start
zs_menu_command "display/fullscreen/1024 x 768 " || die "the menu could not be driven"
check "1024 x 768 is not offered: the screen's $screen_size is set instead (got $(client_size))" \
  wait_size "$screen_size" 15
grep -q "not offered" "$zs_run/zoomscape.log" || fail "the log does not say the mode was replaced"
xdotool mousemove 0 $((screen_h / 2))
sleep 40
import -window root "$zs_run/lacking.png" 2>/dev/null
edge() {  # edge <crop geometry>: the brightest grey of that part of the screen
  convert "$zs_run/lacking.png" -crop "$1" -colorspace gray -format '%[fx:maxima]' info: 2>/dev/null
}
left=$(edge "16x$((screen_h / 2))+0+$((screen_h / 4))")
right=$(edge "16x$((screen_h / 2))+$((screen_w - 16))+$((screen_h / 4))")
for side in left right; do
  value=${!side}
  check "the picture reaches the screen's $side edge (brightest grey there ${value:-none})" \
    awk -v v="${value:-0}" 'BEGIN{exit !(v > 0.05)}'
done
quit_by_escape
fi

if [ "$failures" -ne 0 ]; then cut -c1-300 "$zs_run/stderr.txt" | tail -n 20; fi
[ "$failures" -eq 0 ] && echo "all checks passed"
[ "$failures" -eq 0 ]
