# Helpers for driving the real zoomscape on an X server with xdotool; sourced by the fault
# tests, the soak run and the leak check. Needs DISPLAY set (see platform/tests/with_xvfb.sh).
# The caller sets zs_program (the binary) and zs_run (the folder the program runs in).

zs_pid=""

# Polls a command until it prints something, for up to $1 seconds; prints that output.
zs_wait_output() {
  local seconds=$1; shift
  local out
  for _ in $(seq $((seconds * 10))); do
    out=$("$@" 2>/dev/null)
    if [ -n "$out" ]; then echo "$out"; return 0; fi
    sleep 0.1
  done
  return 1
}

zs_main_window() { xdotool search --name '^zoomscape$' 2>/dev/null | head -n1; }

# Presses a key in a window that may close on it (Escape in the program, Return in a box).
# xdotool presses through XTEST while the window has the focus, but the window may be gone
# before the release, which xdotool then sends to the vanished window, where it is lost: the
# server would keep the key held, and the next window given the focus would be told of a
# held key (Escape: the next program would end at once). The release goes to the server
# itself; one for a key that is not held is dropped.
zs_key_to() {  # zs_key_to <window> <key>
  xdotool key --window "$1" "$2" 2>/dev/null
  xdotool keyup "$2" 2>/dev/null
}

# Message boxes carry their title as a UTF-8 name only, which xwininfo shows.
zs_box_window() { xwininfo -root -tree 2>/dev/null | grep -F "\"$1\"" | head -n1 | awk '{print $1}'; }

zs_close_box() {  # zs_close_box <title> [seconds]: waits for the box and presses Return in it
  local w
  w=$(zs_wait_output "${2:-20}" zs_box_window "$1") || return 1
  # A box that has just been mapped may not take keys yet (seen on a loaded machine): a
  # Return it missed is pressed again.
  for _ in $(seq 5); do
    zs_key_to "$w" Return
    for _ in $(seq 20); do
      [ -z "$(zs_box_window "$1")" ] && return 0
      sleep 0.1
    done
  done
  return 1
}

# Sets zs_ox zs_oy zs_width zs_height: the client area of window $1 on the screen.
zs_geometry() {
  # No window (one being made again, say): an empty id would make xwininfo wait for a click.
  if [ -z "$1" ]; then zs_ox="" zs_oy="" zs_width="" zs_height=""; return 1; fi
  read -r zs_ox zs_oy zs_width zs_height <<<"$(xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}')"
}

# $zs_args, when set, are the program's own options.
zs_start() {  # zs_start [environment assignments...]: the program in $zs_run, in the background
  (cd "$zs_run" && exec env "$@" ${zs_wrapper:-} "$zs_program" ${zs_args:-} >>"$zs_run/stdout.txt" 2>>"$zs_run/stderr.txt") &
  zs_pid=$!
}

zs_alive() { [ -n "$zs_pid" ] && kill -0 "$zs_pid" 2>/dev/null; }

zs_finish() {  # zs_finish [seconds]: waits for the end; zs_status: the exit status or "hung"
  for _ in $(seq $((${1:-15} * 10))); do
    zs_alive || break
    sleep 0.1
  done
  if zs_alive; then zs_status=hung; return; fi
  wait "$zs_pid"
  zs_status=$?
  zs_pid=""
}

# In a sanitizer build the leak checker stops the program's threads by ptrace as it ends,
# and its tracer now and then crashes on its own ("Tracer caught signal 11"), aborting a run
# that had ended as it should: that abort is the checker's, not the program's. True when the
# run's standard error says so.
zs_leak_checker_crashed() {
  grep -q "Tracer caught signal" "$zs_run/stderr.txt" 2>/dev/null &&
    grep -q "LeakSanitizer has encountered a fatal error" "$zs_run/stderr.txt"
}

zs_kill() { zs_alive && kill -9 "$zs_pid" 2>/dev/null; zs_pid=""; }

# zs_make_run <name>: a fresh folder for the run in zs_run, with the program ended and the
# folder removed at exit, or kept for a look when a check failed.
zs_make_run() {
  zs_run=$(mktemp -d "${TMPDIR:-/tmp}/zs-$1.XXXXXX")
  failures=0
  trap zs_end_run EXIT
}
zs_end_run() {
  zs_kill
  if [ "$failures" -eq 0 ]; then rm -rf "$zs_run"; else echo "kept $zs_run for a look"; fi
}

# --- the popup menu ----------------------------------------------------------------------
# Dear ImGui's default style and font lay the menu out on a fixed grid: 7 pixels a
# character, a menu 39 pixels wider than its longest text, rows of 17 pixels starting 6
# pixels below its top, 4 more pixels for a separator, and a submenu that starts 4 pixels
# left of its parent's right edge with its first row level with the parent row.
#
# The path to every command: one "row,separators,width" step per submenu entered (width:
# characters of the submenu's longest text), then the "row,separators" chosen.
zs_menu_path() {
  local top="0,0,13" move="0,0,6" steer="1,0,6" sync="2,0,6" clock="1,0,6"
  local display="3,0,10" windowed="0,0,11" fullscreen="1,0,11" detail="2,0,6" filter="3,0,7"
  case $1 in
    10|12|14) echo "$top $move $(( ($1 - 10) / 2 )),0" ;;
    20|22) echo "$top $steer $(( ($1 - 20) / 2 )),0" ;;
    30) echo "$top $sync 0,0" ;;
    34) echo "$top $sync 2,0" ;;
    36) echo "$top $sync 3,0" ;;
    40|41|42|43|44) echo "$top $sync $clock $(( $1 - 40 )),0" ;;
    50|52|54) echo "$top $display $windowed $(( ($1 - 50) / 2 )),0" ;;
    60|62|64) echo "$top $display $fullscreen $(( ($1 - 60) / 2 )),0" ;;
    0) echo "$top $display $fullscreen 3,0" ;;
    80|82|84) echo "$top $display $detail $(( ($1 - 80) / 2 )),0" ;;
    90|92) echo "$top $display $filter $(( ($1 - 90) / 2 )),0" ;;
    70) echo "$top $display 4,1" ;;
    504) echo "$top 4,1" ;;
    500) echo "$top 5,1" ;;
    506) echo "$top 6,1" ;;
    *) return 1 ;;
  esac
}

# The waits (zs_open_wait, zs_hover_wait, zs_click_wait) can be lengthened for a program
# that draws slowly, under valgrind for instance.
# Rows are pointed at near their left end: a pointer that moves along the left side never
# seems to head for a submenu already open on the right, which ImGui would keep open.
zs_menu_command() {  # zs_menu_command <number> [client x] [client y]: right click, then the path
  local path x y w step row seps width row_y
  path=$(zs_menu_path "$1") || return 1
  w=$(zs_main_window)
  [ -n "$w" ] || return 1
  zs_geometry "$w"
  x=$((zs_ox + ${2:-40}))
  y=$((zs_oy + ${3:-40}))
  xdotool mousemove "$x" "$y" click 3
  sleep "${zs_open_wait:-0.6}"
  width=9  # the one entry "zoomscape"
  for step in $path; do
    IFS=, read -r row seps sub <<<"$step"
    row_y=$((y + 6 + 17 * row + 4 * seps + 8))
    xdotool mousemove $((x + 10)) "$row_y"
    sleep "${zs_hover_wait:-0.4}"
    if [ -n "$sub" ]; then
      x=$((x + 7 * width + 39 - 4))
      y=$((row_y - 6 - 8))
      width=$sub
      xdotool mousemove $((x + 12)) "$row_y"
      sleep "${zs_hover_wait:-0.4}"
    else
      xdotool click 1
      sleep "${zs_click_wait:-0.8}"
    fi
    sub=""
  done
}

# Resident memory of a process in KiB, or nothing once it is gone.
zs_rss_kib() { awk '/^VmRSS:/{print $2}' "/proc/$1/status" 2>/dev/null; }

# Test verdicts: every failed check is counted in $failures, which the caller starts at 0.
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() {  # check <description> <command...>
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
