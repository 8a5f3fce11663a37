#!/usr/bin/env bash
# Runs zoomscape-window on the X server in DISPLAY (started by platform/tests/with_xvfb.sh),
# checks that it opens a 640x480 client area, that it exits 0 and that its log holds the
# window's lines.
# Usage: with_xvfb.sh window_under_xvfb.sh path/to/zoomscape-window
set -u
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zs-window.XXXXXX")
program_pid=""
stop() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/zoomscape.log" ] && { echo "--- log:" >&2; cat "$work/zoomscape.log" >&2; }
  [ -f "$work/out" ] && { echo "--- output:" >&2; cat "$work/out" >&2; }
  exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run under with_xvfb.sh"

(cd "$work" && exec "$program" 4) >"$work/out" 2>&1 &
program_pid=$!

window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^zoomscape-window$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || fail "no window named zoomscape-window appeared"
info=$(xwininfo -id "$window")
width=$(echo "$info" | awk '/^ *Width:/ {print $2}')
height=$(echo "$info" | awk '/^ *Height:/ {print $2}')
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "client area ${width}x${height}, expected 640x480"
echo "client area ${width}x${height}"

wait "$program_pid"
status=$?
program_pid=""
[ "$status" = 0 ] || fail "exit status $status"

log="$work/zoomscape.log"
[ -f "$log" ] || fail "no zoomscape.log"
for line in "^zoomscape-window log, " "QPC freq 10000000 Hz $" "^OS Linux " "^\[Screen Mode Enumeration\]$" \
            "^GLwindow::Windowed 640 x 480 $" "^\[Pixel Format Enumeration\]$" "^Current pixel format: $" \
            "^GL_VENDOR:     " "^GL_RENDERER:   " "^GL_VERSION:    " "^GL_EXTENSIONS: .*GL_EXT_packed_pixels"; do
  grep -q -- "$line" "$log" || fail "log lacks a line matching '$line'"
done
grep -q "^windowed 640x480 $" "$work/out" || fail "console lacks 'windowed 640x480 '"
grep -q "GL_EXT_packed_pixels not supported" "$work/out" && fail "packed pixels reported missing"
echo "ok"
exit 0
