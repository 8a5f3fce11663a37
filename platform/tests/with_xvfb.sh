#!/bin/sh
# Runs a command under a private X server: Xvfb on the first free display number from a
# per-process start, with -noreset so the server keeps its state between clients.
# Usage: with_xvfb.sh command [args...]
set -u

display=$(( 200 + ($$ % 300) ))
attempts=0
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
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
SDL_VIDEODRIVER=x11
export SDL_VIDEODRIVER
"$@"
status=$?
exit $status
