#!/usr/bin/env bash
# zoomscape on Wayland, through SDL's Wayland driver, with Debian's weston as compositor:
#   wayland.sh <zoomscape binary> <scenario>
# headless: weston's headless backend, which offers no input seat: SDL 2.26's Wayland
#   driver cannot start there (it dies on the missing seat), so the program must say so and
#   end like a start without a display, with no crash.
# native: weston on its X11 backend inside a private Xvfb (platform/tests/with_xvfb.sh),
#   which has a seat: the program runs as a Wayland client, its window framed by libdecor
#   (weston leaves decorations to the client), draws frames, takes Escape and ends with
#   status 0.
set -u
here=$(cd "$(dirname "$0")" && pwd)
zs_program=$1
scenario=$2
. "$here/../faults/drive.sh"
command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zs-wayland.XXXXXX")
chmod 700 "$work"
mkdir -p "$work/run"
weston_pid=""
failures=0
cleanup() {
  zs_kill
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  if [ "$failures" -eq 0 ]; then rm -rf "$work"; else echo "kept $work for a look"; fi
}
trap cleanup EXIT
die() { fail "$*"; exit 1; }

# A compositor of the test's own: its socket in a runtime folder of its own.
export XDG_RUNTIME_DIR=$work
start_weston() {  # start_weston <backend> [options...]
  local backend=$1; shift
  weston --backend="$backend" --socket=zs-wayland --idle-time=0 "$@" >"$work/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do
    [ -S "$work/zs-wayland" ] && return 0
    sleep 0.1
  done
  cat "$work/weston.log"
  die "weston did not start"
}

log_has() { grep -q -e "$1" "$work/run/zoomscape.log" 2>/dev/null; }

no_crash() {
  check "no crash (exit status $zs_status)" test "$zs_status" != hung -a "$zs_status" -lt 128
  check "no sanitizer report" bash -c "! grep -q -E '^(==[0-9]+==ERROR|SUMMARY: (Address|Undefined|Leak)Sanitizer)|runtime error:' '$work/stderr.txt'"
}

start_program() {
  (cd "$work/run" && exec env -u DISPLAY WAYLAND_DISPLAY=zs-wayland SDL_VIDEODRIVER=wayland \
     "$zs_program" "$@" >"$work/stdout.txt" 2>"$work/stderr.txt") &
  zs_pid=$!
}

headless() {
  start_weston headless-backend.so
  start_program --no-guide
  zs_finish 30
  no_crash
  check "a failed start is not a success (got $zs_status)" test "$zs_status" != 0
  check "it says why" grep -q "the Wayland compositor offers no input seat" "$work/stderr.txt"
  check "the log was written" log_has '^zoomscape 2.0b log, '
}

# The program's window as weston shows it, in a picture of weston's output: the largest dark
# region (the title bar and the client area, the picture still black around its first
# speck) apart from weston's own panel at the top. Prints its geometry, WxH+X+Y.
window_on_screen() {
  local output
  output=$(xwininfo -root -tree 2>/dev/null | grep -F '"Weston Compositor' | head -n1 | awk '{print $1}')
  [ -n "$output" ] || return 1
  import -window "$output" "$work/screen.png" 2>/dev/null || return 1
  convert "$work/screen.png" -colorspace gray -threshold 20% -negate \
    -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    awk '$NF == "gray(255)" && $2 !~ /\+0\+0$/ { if ($4 > best) { best = $4; box = $2 } } END { if (box) print box }'
}

# SDL draws the frame of a native Wayland window through libdecor, and libdecor through its
# plugin: the window is taller than its 640 x 480 client by a title bar that names it.
framed() {
  check "libdecor found its plugin" bash -c "! grep -q 'No plugins found' '$work/stderr.txt'"
  local box="" w h x y bar
  # Until the frame is drawn weston shows the surface as one dark block wider than the
  # client (seen in slow builds), so wait for the client's own width.
  for _ in $(seq 40); do
    box=$(window_on_screen)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" = 640 ] &&
      [ "${BASH_REMATCH[2]}" -gt 480 ] && break
    sleep 0.5
  done
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || { fail "the window is not on weston's screen"; return; }
  w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  check "the window ($box) is as wide as its client" test "$w" = 640
  check "the window is taller than its client by a title bar of 20 to 60 pixels ($((h - 480)))" \
    test "$h" -ge 500 -a "$h" -le 540
  # The title and the buttons are drawn light on the dark bar; the client's first frames
  # are black.
  bar=$(convert "$work/screen.png" -crop "${w}x$((h - 480))+$x+$y" +repage -colorspace gray -threshold 60% \
    -format '%[fx:round(mean*10000)]' info: 2>/dev/null)
  check "the title bar shows its title and buttons (${bar:-no} light pixels in 10000)" test "${bar:-0}" -ge 50
}

native() {
  start_weston x11-backend.so --width=1024 --height=768
  start_program --seed 5
  # SDL shows no message box on Wayland without a helper program: the guide goes to the
  # terminal and the run goes on, as on any display that cannot show it.
  for _ in $(seq 300); do log_has '^GL_EXTENSIONS' && break; zs_alive || break; sleep 0.1; done
  check "the window got its OpenGL context" log_has '^GL_EXTENSIONS'
  check "the guide went to the terminal" grep -q "Pix Zoomscape, the guide" "$work/stderr.txt"
  framed
  # Frames for a few cycles, then Escape typed into the compositor's window.
  sleep 8
  # weston's window sits at the top-left corner of the X screen, with no window manager to
  # move it; the X focus follows the pointer into it, and weston gives its keys to the
  # program's window, the one it has.
  xdotool mousemove 400 300
  sleep 0.5
  xdotool key Escape
  zs_finish 20
  no_crash
  check "Escape ends the run with status 0 (got $zs_status)" test "$zs_status" = 0
  check "the log names the window" log_has '^GLwindow::Windowed 640 x 480 $'
  check "the zoom ran and logged its statistics" log_has '^Zoomer: pix 768x512 $'
  local cycles
  cycles=$(grep -A1 '^Zoomer: pix' "$work/run/zoomscape.log" | sed -n 's/^ *\([0-9]*\) cycles.*/\1/p' | head -n1)
  check "frames were drawn: ${cycles:-no} cycles" test "${cycles:-0}" -ge 1
}

case $scenario in
  headless) headless ;;
  native) native ;;
  *) die "unknown scenario $scenario" ;;
esac
if [ "$failures" -ne 0 ]; then
  echo "stderr of the program:"; cut -c1-300 "$work/stderr.txt" | tail -n 20
fi
[ "$failures" -eq 0 ] && echo "all checks passed"
[ "$failures" -eq 0 ]
