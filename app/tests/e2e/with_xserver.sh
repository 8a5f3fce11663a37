#!/usr/bin/env bash
# Runs a command against an X server of its own: Xvfb on the first free display (it picks
# the number itself, so tests can run side by side) with openbox as window manager.
# Both are stopped afterwards; the command's exit status is the script's.
set -u

work=$(mktemp -d "${TMPDIR:-/tmp}/zs-x.XXXXXX")
xvfb_pid=""
wm_pid=""
stop() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT

# -noreset: the server must not reset (and move the pointer) when a client leaves.
Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 1280x1024x24 \
  5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "with_xserver: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

"$@"
