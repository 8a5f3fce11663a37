#!/bin/sh
# Runs a command under a private X server: Xvfb picks a free display number itself
# (-displayfd), so tests can run side by side, and -noreset keeps its state (and the pointer)
# when a client leaves. Both servers are stopped afterwards; the command's exit status is
# the script's.
# Usage: with_xvfb.sh command [args...]
# WITH_XVFB_SCREEN sets the desktop (default 1024x768x24). With WITH_XVFB_MODES=1 the server
# also offers 640x480 and 800x600 beside it (xrandr modes a display switch really uses);
# with WITH_XVFB_WM=1 a light window manager runs, which focus, minimising and fullscreen need.
# WITH_XVFB_ARGS holds further options of the server (for example -extension GLX).
set -u

work=$(mktemp -d "${TMPDIR:-/tmp}/zs-xvfb.XXXXXX") || exit 1
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# shellcheck disable=SC2086
Xvfb -displayfd 5 -noreset -nolisten tcp ${WITH_XVFB_ARGS:-} -screen 0 "${WITH_XVFB_SCREEN:-1024x768x24}" \
  5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
waited=0
while [ $waited -lt 100 ] && [ ! -s "$work/display" ] && kill -0 "$xvfb_pid" 2>/dev/null; do
  sleep 0.1
  waited=$((waited + 1))
done
if [ ! -s "$work/display" ]; then
  echo "with_xvfb.sh: could not start Xvfb" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

DISPLAY=":$(head -n1 "$work/display")"
SDL_VIDEODRIVER=x11
export DISPLAY SDL_VIDEODRIVER
unset WAYLAND_DISPLAY

if [ "${WITH_XVFB_MODES:-0}" = 1 ]; then
  xrandr --newmode 640x480 25.18 640 656 752 800 480 490 492 525 -hsync -vsync >/dev/null 2>&1
  xrandr --addmode screen 640x480 >/dev/null 2>&1
  xrandr --newmode 800x600 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync >/dev/null 2>&1
  xrandr --addmode screen 800x600 >/dev/null 2>&1
fi

if [ "${WITH_XVFB_WM:-0}" = 1 ]; then
  # A home of its own, so no user's openbox settings change how the tests' windows behave.
  HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  waited=0
  while [ $waited -lt 100 ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    sleep 0.1
    waited=$((waited + 1))
  done
fi

"$@"
status=$?
exit $status
