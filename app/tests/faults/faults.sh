#!/usr/bin/env bash
# The faults a user meets, each with the real zoomscape in a fresh folder of its own:
#   faults.sh <zoomscape binary> <scenario>
# Scenarios that need an X server run under platform/tests/with_xvfb.sh with openbox
# (app/faults.cmake says which). Every scenario fails when the program crashes (a signal, a
# sanitizer report), hangs (still running when it should have ended) or loses the old
# settings file. Exit status 77 means the machine cannot make the fault (reported, skipped).
set -u
here=$(cd "$(dirname "$0")" && pwd)
zs_program=$1
scenario=$2
. "$here/drive.sh"

# The full file system is a tmpfs mounted in a mount namespace of the test's own, so
# nothing outside it sees the mount and it goes with the test.
if [ "$scenario" = save-full ] && [ -z "${ZS_OWN_MOUNTS:-}" ]; then
  unshare -m --propagation private true 2>/dev/null ||
    { echo "SKIP: no mount namespace of its own can be made here"; exit 77; }
  ZS_OWN_MOUNTS=1 exec unshare -m --propagation private "$0" "$@"
fi

zs_run=$(mktemp -d "${TMPDIR:-/tmp}/zs-fault.XXXXXX")
old_copy=$(mktemp "${TMPDIR:-/tmp}/zs-fault-old.XXXXXX")
zs_home=$zs_run/home
failures=0
cleanup() {
  zs_kill
  rm -f "$old_copy"
  chattr -i "$zs_run" "$zs_run/zoomscape.config" 2>/dev/null
  chmod -R u+rwx "$zs_run" 2>/dev/null
  [ -n "${zs_bin:-}" ] && rm -rf "$zs_bin"
  [ -n "${zs_mounted:-}" ] && umount "$zs_run" 2>/dev/null
  if [ "$failures" -eq 0 ]; then rm -rf "$zs_run"; else echo "kept $zs_run for a look"; fi
}
trap cleanup EXIT

die() { fail "$*"; finish_report; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
finish_report() {
  [ "$failures" -eq 0 ] && { echo "all checks passed"; return; }
  echo "$failures check(s) failed; stdout and stderr of the program:"
  cat "$zs_run/stdout.txt" "$zs_run/stderr.txt" 2>/dev/null | cut -c1-300 | tail -n 40
}

# The end of a run: its exit status (0 unless given) within the time, and no sanitizer report.
check_end() {  # check_end <seconds> <what ended it> [status]
  zs_finish "$1"
  check "$2: the run ends with status ${3:-0} (got $zs_status)" test "$zs_status" = "${3:-0}"
  check "no sanitizer report" bash -c "! grep -q -E '^(==[0-9]+==ERROR|SUMMARY: (Address|Undefined|Leak)Sanitizer)|runtime error:' '$zs_run/stderr.txt'"
}

start_with_window() {  # start_with_window [environment...]: start, close the guide, find the window
  zs_start "$@"
  zs_close_box "Pix Zoomscape, the guide" 30 || die "no help box at start"
  window=$(zs_wait_output 30 zs_main_window) || die "no zoomscape window"
  sleep 1
  zs_geometry "$window"
}

quit_by_escape() {
  xdotool key Escape
  check_end 20 "Escape"
}

save_settings() { zs_menu_command "save settings"; sleep 0.5; }

no_temp_files() { ! ls "$zs_run"/zoomscape.config.?????? >/dev/null 2>&1; }

old_config() {  # a settings file the program never writes itself, kept aside for comparison
  printf '# written by hand, not by the program\nSpeed 3\nDetail MEDIUM\n' >"$zs_run/zoomscape.config"
  cp "$zs_run/zoomscape.config" "$old_copy"
}
same_as_old() { cmp -s "$zs_run/zoomscape.config" "$old_copy"; }
keep_config() { cp "$zs_run/zoomscape.config" "$old_copy"; }  # the file as the run finds it
config_kept() { check "the settings file is left as it was" same_as_old; }
# The menu command is asynchronous: under load the save can land well after the click, so
# a save that is expected is waited for (up to ten seconds) rather than looked for once.
saved_by_program() {
  local i
  for i in $(seq 1 40); do
    head -n1 "$zs_run/zoomscape.config" 2>/dev/null | grep -qx '# zoomscape.config usage info ' && return 0
    sleep 0.25
  done
  return 1
}

# --- no display --------------------------------------------------------------------------

# With no window or OpenGL context nothing of the OpenGL set-up runs: no extension is
# checked, so neither the box about packed pixels nor the swap-control line appears.
no_gl_checks() {
  check "no packed-pixels box without a context" bash -c "! grep -q 'GL_EXT_packed_pixels' '$zs_run/stderr.txt'"
  check "no swap-control line without a context" bash -c "! grep -q -E 'WGL_EXT_swap_control|wglGetProcAddress' '$zs_run/stdout.txt'"
}

# Started away from a desktop (a plain ssh session: no display named, no runtime folder, no
# driver asked for), the user gets the reason in one line and nothing else: no guide, no
# failure of the window after it, no console line; the log keeps the reason.
only_the_reason() {  # only_the_reason <cause>
  check "standard error is one line saying why there is no display ($(head -c 300 "$zs_run/stderr.txt"))" \
    test "$(cat "$zs_run/stderr.txt")" = "no display: SDL video could not start ($1)"
  check "nothing on standard output ($(head -c 200 "$zs_run/stdout.txt"))" test ! -s "$zs_run/stdout.txt"
  no_gl_checks
  check "the log names the reason" grep -qxF "no display: SDL video could not start ($1) " "$zs_run/zoomscape.log"
  check "the log has no window failure" bash -c "! grep -q 'GLwindow::' '$zs_run/zoomscape.log'"
}

no_display() {  # no_display <DISPLAY value or "unset">
  old_config
  local unset=(-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR -u WAYLAND_SOCKET)
  if [ "$1" = unset ]; then zs_start -u DISPLAY "${unset[@]}"; else zs_start "${unset[@]}" DISPLAY="$1"; fi
  check_end 30 "no display" 1
  local cause="DISPLAY is not set"
  [ "$1" = unset ] || cause="the X display $1 cannot be opened"
  only_the_reason "$cause"
  config_kept
}

# --- the required extension is missing ---------------------------------------------------

packed_pixels() {
  old_config
  start_with_window MESA_EXTENSION_OVERRIDE=-GL_EXT_packed_pixels
  check "the box about the extension is shown and closed" close_box_while_window "Zoomscape Error"
  check_end 20 "the missing extension" 1
  check "no second box after the first" test -z "$(zs_box_window "Zoomscape Error")"
  check "the driver's extension list really lacks the name" \
    bash -c "grep '^GL_EXTENSIONS: ' '$zs_run/zoomscape.log' | grep -qv ' GL_EXT_packed_pixels '"
  log_closed
  config_kept
}

# A log closed in order ends with a line end; a killed run leaves a cut line behind.
log_closed() {
  check "the log was closed whole" test "$(tail -c1 "$zs_run/zoomscape.log" | od -An -c | tr -d ' ')" = '\n'
}

close_box_while_window() {  # the box comes while the window it belongs to is still there
  local w
  w=$(zs_wait_output 20 zs_box_window "$1") || return 1
  [ -n "$(zs_main_window)" ] || { echo "  window gone before the box"; return 1; }
  zs_close_box "$1"
}

# --- a run killed on the spot ------------------------------------------------------------

log_killed() {
  start_with_window
  # A detail change writes the first engine's statistics, lines logged in mid-run, once
  # it has run a cycle: 134 frames at 60 Hz, longer on a loaded machine.
  sleep 6
  zs_menu_command "display/detail/medium"
  sleep 2
  check "the program is still running before the kill" zs_alive
  kill -9 "$zs_pid"
  wait "$zs_pid" 2>/dev/null
  zs_pid=""
  local log="$zs_run/zoomscape.log"
  check "the log's last line is whole" test "$(tail -c1 "$log" | od -An -c | tr -d ' ')" = '\n'
  check "the log holds the driver's lines" grep -q '^GL_EXTENSIONS: ' "$log"
  check "the log holds the statistics written in mid-run" \
    bash -c "grep -A1 '^Zoomer: pix 768x512 \$' '$log' | grep -q 'cycles'"
}

# --- the display offers no OpenGL --------------------------------------------------------

gl_refused() {  # under an X server without GLX: a window, but no OpenGL context for it
  old_config
  zs_start
  zs_close_box "Pix Zoomscape, the guide" 30 || die "no help box at start"
  check "the window's failure box is shown and closed" zs_close_box "GLwindow" 30
  check_end 20 "no OpenGL" 1
  check "one line on standard error says why" \
    test "$(grep -c '^no OpenGL window: ' "$zs_run/stderr.txt")" = 1 -a "$(grep -c -v -E '^(no OpenGL window: |XGetInputFocus )' "$zs_run/stderr.txt")" = 0
  check "the reason names GLX" grep -q '^no OpenGL window: .*GLX' "$zs_run/stderr.txt"
  check "log records the failed set-up" grep -q '^GLwindow::OnCREATE() error GENERIC: ' "$zs_run/zoomscape.log"
  no_gl_checks
  check "no packed-pixels box was ever shown" test -z "$(zs_box_window "Zoomscape Error")"
  log_closed
  config_kept
}

# --- the log cannot be created -----------------------------------------------------------

log_blocked() {
  # A folder in the log's place: creating the file fails for every user, root included.
  mkdir "$zs_run/zoomscape.log"
  old_config
  start_with_window
  check "window of the settings file, without a log (got ${zs_width}x${zs_height})" test "$zs_width x $zs_height" = "640 x 480"
  save_settings
  check "save settings works without a log" saved_by_program
  check "saved values are the file's" grep -qx 'Detail       MEDIUM ' "$zs_run/zoomscape.config"
  quit_by_escape
  check "the folder in the log's place is left as it was" test -d "$zs_run/zoomscape.log" -a -z "$(ls -A "$zs_run/zoomscape.log")"
}

# --- an unreadable or damaged settings file ----------------------------------------------

expect_saved() {  # expect_saved <line>...: every line is in the file the program saved
  local line
  for line in "$@"; do
    check "saved: $line" grep -qx -- "$line" "$zs_run/zoomscape.config"
  done
}
DEFAULTS=('Speed        2 ' 'Rate         60 ' 'Steer        LINEAR ' 'Sync         CLOCK '
          'Filter       NEAREST ' 'Detail       LOW ' 'FullScreen   NO ' 'DoubleBuffer YES '
          'Menu         YES ')

config_folder() {
  mkdir "$zs_run/zoomscape.config"
  touch "$zs_run/zoomscape.config/inside"
  start_with_window
  check "defaults: 640 x 480 window (got ${zs_width}x${zs_height})" test "$zs_width x $zs_height" = "640 x 480"
  save_settings
  expect_save_failure "cannot write zoomscape.config: Is a directory"
  check "saving over the folder leaves it as it was" test -d "$zs_run/zoomscape.config" -a -f "$zs_run/zoomscape.config/inside"
  check "no temporary file left behind" no_temp_files
  quit_by_escape
}

config_garbage() {
  # Valid lines among binary noise, NUL bytes, an endless line, overlong words and numbers
  # beyond 32 bits: every line is taken by its key's rule, and the noise changes nothing.
  LC_ALL=C awk 'BEGIN {
    srand(6); printf "XRes 800\n";
    for (i = 0; i < 3000; i++) printf "%c", int(rand() * 256);
    printf "\nDetail HIGH\n";
    for (i = 0; i < 5000; i++) printf "x"; printf "\n";
    printf "Steer "; for (i = 0; i < 300; i++) printf "C"; printf "\n";
    printf "Speed 99999999999999999999999\nRate -99999999999999999999\n";
    printf "Filter\n\0\0\0Sync CHRONO\n#Menu NO\n";
    for (i = 0; i < 3000; i++) printf "%c", int(rand() * 256);
    printf "\n" }' >"$zs_run/zoomscape.config"
  start_with_window
  check "XRes read from the damaged file: 800 x 600 window (got ${zs_width}x${zs_height})" test "$zs_width x $zs_height" = "800 x 600"
  save_settings
  check "save settings still reachable through the menu" saved_by_program
  expect_saved 'XRes         800 ' 'Detail       HIGH ' 'Steer        LINEAR ' 'Menu         YES ' \
    'FullScreen   NO ' 'DoubleBuffer YES '
  # The huge speed and rate: the nearest 32-bit numbers.
  expect_saved 'Speed        2147483647 ' 'Rate         -2147483648 ' 'Sync         CLOCK '
  quit_by_escape
}

config_noise() {
  LC_ALL=C awk 'BEGIN { srand(11); for (i = 0; i < 65536; i++) printf "%c", int(rand() * 256) }' \
    >"$zs_run/zoomscape.config"
  start_with_window
  check "defaults: 640 x 480 window (got ${zs_width}x${zs_height})" test "$zs_width x $zs_height" = "640 x 480"
  save_settings
  check "save settings replaced the noise" saved_by_program
  expect_saved "${DEFAULTS[@]}" 'XRes         640 '
  quit_by_escape
}

config_special() {  # config_special fifo|device: a settings "file" that is no plain file
  if [ "$1" = fifo ]; then
    mkfifo "$zs_run/zoomscape.config"  # no one ever writes into it
  else
    ln -s /dev/zero "$zs_run/zoomscape.config"  # would never come to an end
  fi
  start_with_window
  check "start not held up by the $1, defaults: 640 x 480 window (got ${zs_width}x${zs_height})" \
    test "$zs_width x $zs_height" = "640 x 480"
  quit_by_escape
}

# --- "save settings" where nothing can be written ----------------------------------------

save_read_only() {
  old_config
  start_with_window
  # An immutable folder and file refuse every user, root included, as a read-only file
  # system would; the log, already open, goes on being written.
  chattr +i "$zs_run/zoomscape.config" "$zs_run" 2>/dev/null || skip "chattr +i is not possible here, so nothing can be made read-only for root"
  save_settings
  expect_save_failure "cannot write zoomscape.config: Operation not permitted"
  check "old settings file intact after saving to a read-only folder" same_as_old
  check "no temporary file left behind" no_temp_files
  chattr -i "$zs_run/zoomscape.config" "$zs_run"
  save_settings
  check "once writable again, the same menu command saves" saved_by_program
  quit_by_escape
}

# Runs in a mount namespace of its own (see the end of this file): a tiny tmpfs over the
# run folder, filled up after the old settings file is on it.
save_full() {
  mount -t tmpfs -o size=256k tmpfs "$zs_run" 2>/dev/null || skip "no tmpfs can be mounted here"
  zs_mounted=1
  old_config
  start_with_window
  dd if=/dev/zero of="$zs_run/filler" bs=4k >/dev/null 2>&1
  check "the file system is full" test "$(df --output=avail "$zs_run" | tail -n1 | tr -d ' ')" -eq 0
  save_settings
  expect_save_failure "cannot write zoomscape.config: No space left on device"
  check "old settings file intact after saving to a full file system" same_as_old
  check "no temporary file left behind" no_temp_files
  rm -f "$zs_run/filler"
  save_settings
  check "with room again, the same menu command saves" saved_by_program
  quit_by_escape
}

# --- "save settings" as a user who is not root -------------------------------------------
# Root may write any file and folder whatever their modes, so these run the program as
# nobody (when the tests run as root; otherwise as the user running them). Files are given
# to that user; a folder is locked with mode 0555, which its owner cannot write either.

as_user() {
  if [ "$(id -u)" = 0 ]; then
    id nobody >/dev/null 2>&1 || skip "no user nobody to run as"
    zs_wrapper="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    zs_user=nobody:nogroup
    # A copy of the program where that user can reach it, whatever the build folder.
    zs_bin=$(mktemp -d "${TMPDIR:-/tmp}/zs-fault-bin.XXXXXX")
    cp "$zs_program" "$zs_bin/zoomscape"
    chmod 0755 "$zs_bin" "$zs_bin/zoomscape"
    zs_program=$zs_bin/zoomscape
    $zs_wrapper test -x "$zs_program" || skip "nobody cannot reach $zs_bin"
  else
    zs_user=$(id -u):$(id -g)
  fi
  give "$zs_run" 0755
  $zs_wrapper test -w "$zs_run" || skip "the user cannot reach $zs_run"
  # In a sanitizer build the leak checker's own tracer, which stops the threads by ptrace
  # at the end, now and then crashes in these runs as another user (a "Tracer caught
  # signal 11" of its own, nothing of the program's). The run as root of every other
  # scenario checks the same menu, save and box code for leaks; here the address and
  # undefined-behaviour checks stay on.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  # The program's outputs and a home for the user's GL driver, made before any folder is
  # locked.
  for f in zoomscape.log stdout.txt stderr.txt; do : >"$zs_run/$f"; give "$zs_run/$f" 0644; done
  mkdir "$zs_home"
  give "$zs_home" 0755
}
give() { chown -h "$zs_user" "$1" && { [ -L "$1" ] || chmod "$2" "$1"; }; }  # give <path> <mode>

start_as_user() { start_with_window HOME="$zs_home"; }

inode() { stat -c %i "$1"; }

# The failure box of the save, closed, and the same reason in the log.
expect_save_failure() {  # expect_save_failure <reason>
  check "a box tells that the save failed" zs_close_box "zoomscape error" 10
  check "the log gives the reason: $1" grep -qxF "WriteConfig() failure: $1 " "$zs_run/zoomscape.log"
  check "the program goes on after the failed save" test -n "$(zs_main_window)"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
}

save_refused() {
  as_user
  old_config
  give "$zs_run/zoomscape.config" 0444
  start_as_user
  save_settings
  expect_save_failure "cannot write zoomscape.config: Permission denied"
  check "the read-only settings file is left as it was" same_as_old
  check "and still read-only" test "$(stat -c %a "$zs_run/zoomscape.config")" = 444
  check "no temporary file left behind" no_temp_files
  quit_by_escape
}

save_in_place() {
  as_user
  old_config
  give "$zs_run/zoomscape.config" 0640
  local before; before=$(inode "$zs_run/zoomscape.config")
  chmod 0555 "$zs_run"
  start_as_user
  save_settings
  check "no box: the save worked" test -z "$(zs_box_window "zoomscape error")"
  check "the file in the locked folder holds the saved settings" saved_by_program
  expect_saved 'Speed        3 ' 'Detail       MEDIUM ' 'Sync         CLOCK '
  check "written in place: the same file" test "$(inode "$zs_run/zoomscape.config")" = "$before"
  check "its permissions kept" test "$(stat -c %a "$zs_run/zoomscape.config")" = 640
  check "no temporary file left behind" no_temp_files
  quit_by_escape
}

save_link() {
  as_user
  mkdir "$zs_run/conf"
  give "$zs_run/conf" 0755
  printf 'Speed 3\n' >"$zs_run/conf/real.config"
  give "$zs_run/conf/real.config" 0604
  ln -s conf/real.config "$zs_run/zoomscape.config"
  give "$zs_run/zoomscape.config"
  local before; before=$(inode "$zs_run/conf/real.config")
  # The link's folder is locked: a new file beside the link could not be made.
  chmod 0555 "$zs_run"
  start_as_user
  save_settings
  check "no box: the save worked" test -z "$(zs_box_window "zoomscape error")"
  check "the link is still the same link" test "$(readlink "$zs_run/zoomscape.config")" = conf/real.config
  check "its target holds the saved settings" \
    bash -c "head -n1 '$zs_run/conf/real.config' | grep -qx '# zoomscape.config usage info '"
  check "the target's speed is the file's" grep -qx 'Speed        3 ' "$zs_run/conf/real.config"
  check "the target was replaced, not rewritten" test "$(inode "$zs_run/conf/real.config")" != "$before"
  check "its permissions kept" test "$(stat -c %a "$zs_run/conf/real.config")" = 604
  check "nothing else in the target's folder" test "$(ls -A "$zs_run/conf")" = real.config
  quit_by_escape
}

# --- values taken as they stand -----------------------------------------------------------

config_as_it_stands() {
  printf 'Speed 99\nSync BOGUS\nRate 0\nXRes 700\nSteer curved\nDetail HIGH\n' >"$zs_run/zoomscape.config"
  start_with_window
  check "XRes 700: a 640 x 480 window (got ${zs_width}x${zs_height})" test "$zs_width x $zs_height" = "640 x 480"
  check "the log says nothing of the file" bash -c "! grep -q 'zoomscape.config' '$zs_run/zoomscape.log'"
  save_settings
  check "saved by the program" saved_by_program
  expect_saved 'Speed        99 ' 'Rate         0 ' 'Sync         NONE ' 'Steer        LINEAR ' \
    'XRes         640 ' 'FullScreen   NO ' 'Detail       HIGH '
  quit_by_escape
}

# --- a fullscreen mode the display refuses -----------------------------------------------

fullscreen_refused() {
  # A fullscreen mode asked for where there is no display at all: the same single line, and
  # no box about the mode (the fake platform's start-up tests hold that box's text).
  printf 'FullScreen YES\nXRes 800\n' >"$zs_run/zoomscape.config"
  keep_config
  zs_start -u DISPLAY SDL_VIDEODRIVER=x11
  check_end 30 "the refused mode" 1
  only_the_reason "DISPLAY is not set"
  config_kept
}

fullscreen_unoffered() {
  # A size the display does not list: the platform takes the closest mode it offers, so
  # the run goes on fullscreen instead of failing.
  printf 'FullScreen YES\nXRes 800\n' >"$zs_run/zoomscape.config"
  keep_config
  start_with_window
  read -r sw sh <<<"$(xwininfo -root | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w, h}')"
  check "fullscreen on the closest mode (window ${zs_width}x${zs_height}, screen ${sw}x${sh})" test "$zs_width x $zs_height" = "$sw x $sh"
  quit_by_escape
  check "no failure of the mode in the log" bash -c "! grep -q 'FullScreen() error' '$zs_run/zoomscape.log'"
  config_kept
}

# --- the help box over the fullscreen window ------------------------------------------------

screen_size() { xrandr 2>/dev/null | awk '/current/{gsub(",", ""); print $8 "x" $10; exit}'; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

close_box_by() {  # close_box_by ok|return <title>: the OK button clicked, or Return typed
  local b bx by bw bh
  b=$(zs_wait_output 10 zs_box_window "$2") || return 1
  if [ "$1" = return ]; then
    zs_key_to "$b" Return
    for _ in $(seq 50); do
      [ -z "$(zs_box_window "$2")" ] && return 0
      sleep 0.1
    done
    return 1
  fi
  # A box is found as soon as it is made, before the window manager has placed and shown it,
  # and a slow start (a sanitizer build on a loaded machine) may not take a click at once:
  # the button is aimed at once the box is shown, and aimed again where the box then is.
  local try
  for try in 1 2 3; do
    for _ in $(seq 50); do viewable "$b" && break; sleep 0.1; done
    read -r bx by bw bh <<<"$(xwininfo -id "$b" 2>/dev/null | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
      /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}')"
    [ -n "$bh" ] || break
    # The one button sits centred, 40 pixels above the box's bottom edge.
    xdotool mousemove $((bx + bw / 2)) $((by + bh - 40)) click 1
    for _ in $(seq 20); do
      [ -z "$(zs_box_window "$2")" ] && return 0
      sleep 0.1
    done
  done
  [ -z "$(zs_box_window "$2")" ]
}

fullscreen_help() {
  printf 'FullScreen YES\nXRes 640\n' >"$zs_run/zoomscape.config"
  keep_config
  start_with_window
  check "fullscreen on 640 x 480 (screen $(screen_size))" test "$(screen_size)" = 640x480
  local round how
  # The box's focus changes raced the window manager: the fault showed in most tries, so
  # a few rounds of each way of closing the box show it for certain.
  for round in 1 2 3 4; do
    for how in ok return; do
      # The menu opens at the centre and the pointer goes back there after the box: the
      # picture grows from its centre, so the zoom into it keeps showing something.
      zs_menu_command "help..." 320 200 || die "no menu"
      check "round $round: the help box closes by $how" close_box_by "$how" "Pix Zoomscape, the guide"
      xdotool mousemove $((zs_ox + 320)) $((zs_oy + 240))
      sleep 1
      zs_alive || die "round $round ($how): the program ended ($(tail -n 3 "$zs_run/stderr.txt" | tr '\n' ' '))"
      zs_geometry "$window"
      check "round $round ($how): still fullscreen, viewable, ${zs_width}x${zs_height} on $(screen_size)" \
        bash -c "xwininfo -id $window | grep -q IsViewable && [ '$zs_width x $zs_height' = '640 x 480' ] && [ '$(screen_size)' = 640x480 ]"
    done
  done
  import -window root "$zs_run/after-1.png" 2>/dev/null
  sleep 2
  import -window root "$zs_run/after-2.png" 2>/dev/null
  check "the zoom goes on after the boxes" \
    test "$(compare -metric AE "$zs_run/after-1.png" "$zs_run/after-2.png" null: 2>&1 | awk '{print int($1)}')" -gt 1000
  check "no X error reached standard error" bash -c "! grep -q 'X error\|X Error' '$zs_run/stderr.txt'"
  quit_by_escape
  check "the desktop has its mode back (screen $(screen_size))" test "$(screen_size)" = 1024x768
  config_kept
}

# --- a console nobody reads any more ----------------------------------------------------------

closed_console() {
  # Standard output and error into a pipe whose reader leaves after the banner's two lines:
  # every later console line, and whatever goes to standard error, meets a closed pipe.
  printf 'FullScreen YES\nXRes 640\n' >"$zs_run/zoomscape.config"
  keep_config
  (cd "$zs_run" && exec "$zs_program" > >(head -n 2 >"$zs_run/head.txt") 2>&1) &
  zs_pid=$!
  zs_close_box "Pix Zoomscape, the guide" 30 || die "no help box at start"
  window=$(zs_wait_output 30 zs_main_window) || die "no zoomscape window (status: $(zs_finish 1; echo "$zs_status"))"
  sleep 1
  check "the reader has gone" test "$(wc -l <"$zs_run/head.txt")" -eq 2
  check "the program runs on, fullscreen (screen $(screen_size))" bash -c "kill -0 $zs_pid && [ '$(screen_size)' = 640x480 ]"
  zs_menu_command "display/fullscreen/ 800 x 600 "  # one more console line: fullscreen 800 x 600
  sleep 1
  check "and on after another console line (screen $(screen_size))" bash -c "kill -0 $zs_pid && [ '$(screen_size)' = 800x600 ]"
  quit_by_escape
  check "the desktop has its mode back (screen $(screen_size))" test "$(screen_size)" = 1024x768
  log_closed
  config_kept
}

# --- signals -------------------------------------------------------------------------------

# The program's own children: the box's process is a copy of the program (the shell's
# reader of its output is a child too, but no copy).
program_children() { ps -o pid=,comm= --ppid "$1" 2>/dev/null | awk '$2 == "zoomscape" {printf "%s ", $1}'; }
none_alive() {  # none_alive <pid>...: within 3 s (a dead process lingers until it is reaped)
  local p left
  for _ in $(seq 30); do
    left=0
    for p in "$@"; do kill -0 "$p" 2>/dev/null && [ "$(ps -o stat= -p "$p")" != Z ] && left=1; done
    [ $left = 0 ] && return 0
    sleep 0.1
  done
  return 1
}

start_into_pipe() {  # start_into_pipe [environment...]: the program, set to fullscreen 640 x 480
  printf 'FullScreen YES\nXRes 640\n' >"$zs_run/zoomscape.config"
  keep_config
  # The reader writes down when its pipe has no writer left: then nothing holds the
  # program's standard output any more. Background jobs of a script ignore SIGINT: the
  # program gets it back as a terminal would give it.
  rm -f "$zs_run/reader.done"
  (cd "$zs_run" && exec env --default-signal=INT "$@" "$zs_program" \
     > >(cat >"$zs_run/stdout.txt"; : >"$zs_run/reader.done") 2>>"$zs_run/stderr.txt") &
  zs_pid=$!
}

start_fullscreen() {  # start_fullscreen [environment...]: fullscreen 640 x 480, standard output into a pipe
  start_into_pipe "$@"
  zs_close_box "Pix Zoomscape, the guide" 30 || die "no help box at start"
  window=$(zs_wait_output 30 zs_main_window) || die "no zoomscape window"
  sleep 1
  check "fullscreen on 640 x 480 (screen $(screen_size))" test "$(screen_size)" = 640x480
}

signal_at_start() {  # the request to end while the guide is shown, before any window
  start_into_pipe
  zs_wait_output 30 zs_box_window "Pix Zoomscape, the guide" >/dev/null || die "no help box at start"
  children=$(program_children "$zs_pid")
  kill -s TERM "$zs_pid"
  ended_by TERM
  check "no window was opened after the request" bash -c "! grep -q '^fullscreen ' '$zs_run/stdout.txt'"
  log_closed
}

ended_by() {  # ended_by <signal>: the process ended by that signal, leaving nothing behind
  local number pid=$zs_pid
  number=$(kill -l "$1")
  zs_finish 20
  check "ended by SIG$1 (status $zs_status, expected $((128 + number)))" test "$zs_status" = $((128 + number))
  check "the desktop has its mode back (screen $(screen_size))" test "$(screen_size)" = 1024x768
  check "no process of the program left (${children:-none} were its children)" none_alive $pid $children
  check "no message box left on the screen" test -z "$(zs_box_window "Pix Zoomscape, the guide")"
  check "standard output is let go" bash -c "for _ in \$(seq 50); do [ -e '$zs_run/reader.done' ] && exit 0; sleep 0.1; done; exit 1"
  config_kept
}

signal_in() {  # signal_in <signal> run|box|menu: the signal while the zoom runs, a box or the menu is open
  ulimit -c 0  # the crash signals would leave core files
  start_fullscreen
  children=""
  case $2 in
    box)
      zs_menu_command "help..." || die "no menu"
      zs_wait_output 10 zs_box_window "Pix Zoomscape, the guide" >/dev/null || die "no help box"
      children=$(program_children "$zs_pid")
      check "the box has a process of its own (${children:-none})" test -n "$children"
      ;;
    menu) zs_menu_show 60 60 || die "no menu" ;;
  esac
  kill -s "$1" "$zs_pid"
  ended_by "$1"
  # A request to end goes through the program's own shutdown; a crash cannot.
  case $1 in TERM|HUP|INT) log_closed ;; esac
}

killed_in_box() {  # SIGKILL cannot be caught: the box still goes with the program
  start_fullscreen
  zs_menu_command "help..." || die "no menu"
  zs_wait_output 10 zs_box_window "Pix Zoomscape, the guide" >/dev/null || die "no help box"
  children=$(program_children "$zs_pid")
  kill -s KILL "$zs_pid"
  zs_finish 10
  check "no process of the program left (${children:-none} were its children)" none_alive $children
  check "no message box left on the screen" bash -c "sleep 0.5; [ -z \"\$(xwininfo -root -tree | grep -F '\"Pix Zoomscape, the guide\"')\" ]"
  check "standard output is let go" bash -c "for _ in \$(seq 50); do [ -e '$zs_run/reader.done' ] && exit 0; sleep 0.1; done; exit 1"
  xrandr -s 1024x768 >/dev/null 2>&1
}

hangup_ignored() {  # started with SIGHUP ignored (nohup): it stays ignored
  start_fullscreen --ignore-signal=HUP
  kill -s HUP "$zs_pid"
  sleep 1
  check "SIGHUP ignored as the program was started" zs_alive
  quit_by_escape
  check "the desktop has its mode back (screen $(screen_size))" test "$(screen_size)" = 1024x768
}

# --- the X server goes away -----------------------------------------------------------------

server_gone() {  # a server of the scenario's own, stopped under the running program
  local xpid shown
  shown=$(mktemp "${TMPDIR:-/tmp}/zs-fault-display.XXXXXX")
  Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 1024x768x24 5>"$shown" 2>/dev/null &
  xpid=$!
  for _ in $(seq 100); do [ -s "$shown" ] && break; sleep 0.1; done
  [ -s "$shown" ] || { kill "$xpid"; rm -f "$shown"; skip "no Xvfb could be started"; }
  DISPLAY=":$(head -n1 "$shown")" SDL_VIDEODRIVER=x11
  export DISPLAY SDL_VIDEODRIVER
  rm -f "$shown"
  if [ "${1:-}" = box ]; then
    # The guide's box has a process of its own, with the same handler of a lost server.
    zs_start
    zs_wait_output 30 zs_box_window "Pix Zoomscape, the guide" >/dev/null || die "no help box at start"
  else
    start_with_window
    # A few cycles, so that the build has statistics to write.
    sleep 4
  fi
  kill "$xpid"
  wait "$xpid" 2>/dev/null
  zs_finish 15
  check "the run ends when its X server goes (status $zs_status)" test "$zs_status" = 1
  check "standard error says why, once ($(grep -c '^X server connection lost' "$zs_run/stderr.txt") times)" \
    test "$(grep -c '^X server connection lost' "$zs_run/stderr.txt")" = 1
  if [ "${1:-}" != box ]; then
    check "the log still ends with the build's statistics" \
      bash -c "tail -n 6 '$zs_run/zoomscape.log' | grep -q '^Zoomer: pix 768x512 \$'"
  fi
}

# --- the window closed while the popup menu is open ----------------------------------------

close_in_menu() {  # close_in_menu <levels of the menu to open: 1 or 3>
  old_config
  start_with_window
  if [ "$1" -gt 1 ]; then  # into "zoomscape", then "display"
    zs_menu_open 60 60 || die "no menu"
    zs_menu_point zoomscape/display || die "no display submenu"
    zs_menu_point zoomscape/display/windowed || die "no windowed item"
  else
    zs_menu_show 60 60 || die "no menu"
  fi
  local x=$zs_click_x y=$zs_click_y
  import -window root "$zs_run/menu-open.png" 2>/dev/null
  check "the menu is open" test "$(convert "$zs_run/menu-open.png" -format "%[pixel:p{$((x + 20)),$((y + 3))}]" info: 2>/dev/null)" = "srgb(20,20,20)"
  # Alt+F4 goes to the window manager, which asks the window to close.
  xdotool key alt+F4
  check_end 20 "closing the window"
  log_closed
  config_kept
}

case $scenario in
  no-display) no_display unset ;;
  no-display-server) no_display ":$((900 + RANDOM % 90))" ;;
  packed-pixels) packed_pixels ;;
  gl-refused) gl_refused ;;
  log-blocked) log_blocked ;;
  log-killed) log_killed ;;
  config-folder) config_folder ;;
  config-garbage) config_garbage ;;
  config-noise) config_noise ;;
  config-fifo) config_special fifo ;;
  config-device) config_special device ;;
  save-read-only) save_read_only ;;
  save-full) save_full ;;
  save-refused) save_refused ;;
  save-in-place) save_in_place ;;
  save-link) save_link ;;
  config-as-it-stands) config_as_it_stands ;;
  fullscreen-refused) fullscreen_refused ;;
  fullscreen-unoffered) fullscreen_unoffered ;;
  fullscreen-help) fullscreen_help ;;
  closed-console) closed_console ;;
  signal-TERM-at-start) signal_at_start ;;
  signal-*-in-box) signal_in "$(echo "$scenario" | cut -d- -f2)" box ;;
  signal-*-in-menu) signal_in "$(echo "$scenario" | cut -d- -f2)" menu ;;
  signal-*) signal_in "${scenario#signal-}" run ;;
  killed-in-box) killed_in_box ;;
  server-gone) server_gone ;;
  server-gone-in-box) server_gone box ;;
  hangup-ignored) hangup_ignored ;;
  close-in-menu) close_in_menu 1 ;;
  close-in-submenu) close_in_menu 3 ;;
  *) die "unknown scenario $scenario" ;;
esac
finish_report
[ "$failures" -eq 0 ]
