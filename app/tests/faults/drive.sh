# Helpers for driving the real zoomscape on an X server with xdotool; sourced by the fault
# tests, the soak run and the leak check. Needs DISPLAY set (see platform/tests/with_xvfb.sh).
# The caller sets zs_program (the binary) and zs_run (the folder the program runs in).

zs_pid=""

# Every program the caller starts reports where its menu's items are (see zs_menu_show), in
# a folder of its own: the run's folder may be read-only, and its files are checked. The
# program may run as another user (the fault tests' saves), who must be able to write it.
# The folder is made when a menu is opened, so that a script that opens none, or that runs
# itself again first (the fault tests in a mount namespace of their own), leaves none behind.
zs_menu_dir=$(mktemp -u -d "${TMPDIR:-/tmp}/zs-menu.XXXXXX")
export ZOOMSCAPE_MENU_ITEMS=$zs_menu_dir/items.txt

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
# that had ended as it should: that abort is the checker's, not the program's. After
# zs_finish, when the run's standard error (by default $zs_run/stderr.txt) says so, the run
# counts as ended with status 0; true then.
zs_forgive_leak_checker() {  # zs_forgive_leak_checker [file]
  local err=${1:-$zs_run/stderr.txt}
  [ "$zs_status" = 134 ] && grep -q "Tracer caught signal" "$err" 2>/dev/null &&
    grep -q "LeakSanitizer has encountered a fatal error" "$err" || return 1
  echo "note: the leak checker's tracer crashed after the run ended; its abort is not the program's"
  zs_status=0
}

# How long, in ms, a run may take to end once told to: a second. A build with the address
# sanitizer ends with the leak checker's scan of the whole heap, which takes seconds on a
# loaded machine (2.8 s seen beside 40 other tests); that time is the checker's, so such a
# build gets five.
zs_end_bound_ms() {  # zs_end_bound_ms <program>
  if ldd "$1" 2>/dev/null | grep -q 'libasan\.'; then echo 5000; else echo 1000; fi
}

# Escape to the window (or to whatever has the focus), and the end: zs_status.
zs_escape_and_finish() {  # zs_escape_and_finish [window]
  if [ -n "${1:-}" ]; then zs_key_to "$1" Escape; else xdotool key Escape; fi
  zs_finish 20
  zs_forgive_leak_checker
}

zs_kill() { zs_alive && kill -9 "$zs_pid" 2>/dev/null; zs_pid=""; rm -rf "$zs_menu_dir"; }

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
# A program started from here says where the menu's items are (ZOOMSCAPE_MENU_ITEMS):
# one line per item shown, "PATH<TAB>LEFT TOP RIGHT BOTTOM" in client pixels, PATH the
# item's texts from "zoomscape" down joined by "/". Items are chosen by those texts.
zs_menu_items() { echo "$ZOOMSCAPE_MENU_ITEMS"; }

zs_menu_rect() {  # zs_menu_rect <path> [seconds]: "LEFT TOP RIGHT BOTTOM" once it is shown
  zs_wait_output "${2:-10}" awk -F'\t' -v p="$1" '$1 == p {print $2; exit}' "$(zs_menu_items)"
}

# Says why an item could not be pointed at: no menu at all, or the items it does show.
zs_menu_missing() {  # zs_menu_missing <path>
  local items
  items=$(zs_menu_items)
  if [ ! -s "$items" ]; then
    echo "  menu: no menu shown (nothing in $items), so no \"$1\"" >&2
  else
    echo "  menu: no \"$1\" among the items shown:" >&2
    cut -f1 "$items" | sed 's/^/    /' >&2
  fi
}

# The waits (zs_open_wait, zs_hover_wait, zs_click_wait) can be lengthened for a program
# that draws slowly, under valgrind for instance.
zs_menu_show() {  # zs_menu_show [client x] [client y]: right click there, until the menu shows
  local w
  w=$(zs_main_window)
  [ -n "$w" ] || { echo "  menu: no zoomscape window to click in" >&2; return 1; }
  zs_geometry "$w"
  mkdir -p -m 0777 "$zs_menu_dir"
  rm -f "$(zs_menu_items)"
  zs_click_x=$((zs_ox + ${1:-40}))
  zs_click_y=$((zs_oy + ${2:-40}))
  xdotool mousemove "$zs_click_x" "$zs_click_y" click 3
  sleep "${zs_open_wait:-0.6}"
  zs_menu_rect zoomscape >/dev/null || { zs_menu_missing zoomscape; return 1; }
}

zs_menu_open() {  # zs_menu_open [client x] [client y]: right click there, onto "zoomscape"
  local left top right bottom
  zs_menu_show "$@" || return 1
  read -r left top right bottom <<<"$(zs_menu_rect zoomscape)"
  zs_menu_y=$((zs_oy + (top + bottom) / 2))
  xdotool mousemove $((zs_ox + left + 10)) "$zs_menu_y"
  sleep "${zs_hover_wait:-0.4}"
}

# Items are pointed at near their left end: a pointer that moves along the left side never
# seems to head for a submenu already open on the right, which ImGui would keep open. Into
# a submenu the pointer goes straight across, on the row of the item that opened it.
zs_menu_point() {  # zs_menu_point <path>: the pointer onto that item of the open menu
  local rect left top right bottom
  rect=$(zs_menu_rect "$1") || { zs_menu_missing "$1"; return 1; }
  read -r left top right bottom <<<"$rect"
  xdotool mousemove $((zs_ox + left + 12)) "$zs_menu_y"
  sleep "${zs_hover_wait:-0.4}"
  zs_menu_y=$((zs_oy + (top + bottom) / 2))
  xdotool mousemove $((zs_ox + left + 10)) "$zs_menu_y"
  sleep "${zs_hover_wait:-0.4}"
}

zs_menu_command() {  # zs_menu_command <texts below "zoomscape", "/" between> [client x] [client y]
  local path=zoomscape text steps
  zs_menu_open "${2:-40}" "${3:-40}" || return 1
  IFS=/ read -ra steps <<<"$1"
  for text in "${steps[@]}"; do
    path="$path/$text"
    zs_menu_point "$path" || return 1
  done
  xdotool click 1
  sleep "${zs_click_wait:-0.8}"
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
