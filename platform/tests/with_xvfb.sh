#!/bin/sh
# Runs a command under a private X server: Xvfb on the first free display number from a
# per-process start, with -noreset so the server keeps its state between clients.
# Usage: with_xvfb.sh command [args...]
# With WITH_XVFB_MODES=1 the server also offers 640x480 and 800x600 beside its 1024x768
# desktop (xrandr modes a display switch really uses); with WITH_XVFB_WM=1 a light window
# manager runs, which focus, minimising and fullscreen need.
set -u

display=$(( 200 + ($$ % 300) ))
attempts=0
xvfb_pid=""
wm_pid=""
wm_home=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$wm_home" ] && rm -rf "$wm_home"
}
trap cleanup EXIT INT TERM

while [ $attempts -lt 40 ]; do
  attempts=$((attempts + 1))
  if [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; then
    display=$((display + 1))
    continue
  fi
  Xvfb ":${display}" -noreset -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  waited=0
  while [ $waited -lt 100 ] && kill -0 "$xvfb_pid" 2>/dev/null && [ ! -e "/tmp/.X11-unix/X${display}" ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X${display}" ]; then
    break
  fi
  # Another test took this number at the same moment: try the next one.
  xvfb_pid=""
  display=$((display + 1))
done

if [ -z "$xvfb_pid" ]; then
  echo "with_xvfb.sh: could not start Xvfb" >&2
  exit 1
fi

DISPLAY=":${display}"
export DISPLAY

if [ "${WITH_XVFB_MODES:-0}" = 1 ]; then
  xrandr --newmode 640x480 25.18 640 656 752 800 480 490 492 525 -hsync -vsync >/dev/null 2>&1
  xrandr --addmode screen 640x480 >/dev/null 2>&1
  xrandr --newmode 800x600 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync >/dev/null 2>&1
  xrandr --addmode screen 800x600 >/dev/null 2>&1
fi

if [ "${WITH_XVFB_WM:-0}" = 1 ]; then
  wm_home=$(mktemp -d)
  HOME="$wm_home" openbox >/dev/null 2>&1 &
  wm_pid=$!
  waited=0
  while [ $waited -lt 50 ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    sleep 0.1
    waited=$((waited + 1))
  done
fi
SDL_VIDEODRIVER=x11
export SDL_VIDEODRIVER
"$@"
status=$?
exit $status
