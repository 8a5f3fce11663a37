#!/usr/bin/env bash
# Runs a command against an X server of its own: Xvfb on a display number it picks itself
# (so tests run side by side), -noreset, with 640x480 and 800x600 added beside its
# 1024x768 desktop and openbox as window manager (fullscreen and focus need one).
# Both are stopped afterwards; the command's exit status is the script's.
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/zs-glwindow-x.XXXXXX")
xvfb_pid=""
wm_pid=""
stop() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT

Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 1024x768x24 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "with_xserver.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_VIDEODRIVER=x11
unset WAYLAND_DISPLAY

xrandr --newmode 640x480 25.18 640 656 752 800 480 490 492 525 -hsync -vsync >/dev/null 2>&1
xrandr --addmode screen 640x480 >/dev/null 2>&1
xrandr --newmode 800x600 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync >/dev/null 2>&1
xrandr --addmode screen 800x600 >/dev/null 2>&1

HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

"$@"
