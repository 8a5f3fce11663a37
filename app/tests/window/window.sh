#!/usr/bin/env bash
# The window as a user handles it, with the real zoomscape on a private Xvfb with openbox
# (see platform/tests/with_xvfb.sh), in a fresh folder of its own:
#   window.sh <zoomscape binary> <scenario>
# ZS_MINIMISE_ROUNDS sets the rounds of each way of minimising in fullscreen-minimise (2).
set -u
here=$(cd "$(dirname "$0")" && pwd)
zs_program=$1
scenario=$2
. "$here/../faults/drive.sh"

zs_make_run window

die() { fail "$*"; finish_report; exit 1; }
finish_report() {
  [ "$failures" -eq 0 ] && { echo "all checks passed"; return; }
  echo "$failures check(s) failed; stdout and stderr of the program:"
  cat "$zs_run/stdout.txt" "$zs_run/stderr.txt" 2>/dev/null | cut -c1-300 | tail -n 40
}

managed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }

start_with_window() {  # start (unless started already), close the guide, find the window
  zs_alive || zs_start "$@"
  zs_close_box "Pix Zoomscape, the guide" 30 || die "no help box at start"
  window=$(zs_wait_output 30 zs_main_window) || die "no zoomscape window"
  # The window manager frames a new window and moves it: its place is known after that.
  for _ in $(seq 100); do managed "$window" && break; sleep 0.1; done
  sleep 0.3
  zs_geometry "$window"
}

quit_by_escape() {
  xdotool key Escape
  zs_finish 20
  check "Escape ends the run with status 0 (got $zs_status)" test "$zs_status" = 0
}

pointer() { xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/'; }

# Samples the pointer for $2 seconds; fails on the first place other than $1 ("x y").
pointer_stays() {
  local want=$1 seconds=$2 got
  for _ in $(seq $((seconds * 4))); do
    got=$(pointer)
    [ "$got" = "$want" ] || { echo "  pointer at $got, left at $want"; return 1; }
    sleep 0.25
  done
}

# --- the first cycles put the pointer on the centre, later ones leave it to the user ------

# Waits up to $2 seconds for the pointer to be at $1 ("x y").
pointer_comes_to() {
  local want=$1 seconds=$2 got
  for _ in $(seq $((seconds * 10))); do
    got=$(pointer)
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  echo "  pointer at $got, not at $want"
  return 1
}

# Moves the pointer to $1 until it stays there for a second, for up to $2 seconds.
pointer_let_be() {
  local x=${1% *} y=${1#* } seconds=$2
  for _ in $(seq "$seconds"); do
    xdotool mousemove "$x" "$y"
    sleep 1
    [ "$(pointer)" = "$1" ] && return 0
  done
  echo "  the pointer was taken back every time"
  return 1
}

pointer_on_centre() {
  # Outside the window (it opens at the screen's top-left corner), before the program starts.
  xdotool mousemove 1100 900
  start_with_window
  local centre="$((zs_ox + 320)) $((zs_oy + 240))"
  # The first three cycles last about seven seconds at the built-in speed.
  check "the first cycles put the pointer on the client centre" pointer_comes_to "$centre" 5
  xdotool mousemove $((zs_ox + 100)) $((zs_oy + 100))
  check "a move during the first cycles is taken back to the centre" pointer_comes_to "$centre" 2
  local free="$((zs_ox + 300)) $((zs_oy + 200))"
  check "after the first cycles the pointer stays where the user puts it" pointer_let_be "$free" 60
  check "and keeps staying there" pointer_stays "$free" 2
  quit_by_escape
}

# --- resized and maximised by the user ----------------------------------------------------

client_is() {  # client_is <width> <height>: the client area, after a moment for the window manager
  local w=$1 h=$2
  for _ in $(seq 30); do
    zs_geometry "$window"
    [ "$zs_width x $zs_height" = "$w x $h" ] && return 0
    sleep 0.1
  done
  echo "  client area ${zs_width}x${zs_height}"
  return 1
}

# Sets box_w box_h box_x box_y: the bounding box of the lit (not black) pixels of a screenshot.
lit_box() {
  read -r box_w box_h box_x box_y <<<"$(convert "$1" -colorspace gray -threshold 5% -format '%@' info: |
    sed 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\)$/\1 \2 \3 \4/')"
}

resized() {
  start_with_window
  xdotool windowsize "$window" 500 700
  check "the window manager resized the client area to 500 x 700" client_is 500 700
  xdotool mousemove $((zs_ox + 250)) $((zs_oy + 350))
  # The first detail grows at the centre, twice as wide every cycle, and the first three
  # cycles aim at the centre whatever the pointer does: once the detail is large enough to
  # measure, it must sit at the new centre. (Its shape is random; the picture's
  # proportions in a resized window are the engine tests' to check.)
  for _ in $(seq 120); do
    sleep 0.5
    import -window "$window" "$zs_run/resized.png" 2>/dev/null
    lit_box "$zs_run/resized.png"
    [ "${box_w:-0}" -ge 24 ] && break
  done
  echo "  lit detail ${box_w}x${box_h} at $box_x,$box_y"
  check "the detail is centred in the new size" \
    awk -v w="$box_w" -v h="$box_h" -v x="$box_x" -v y="$box_y" \
      'BEGIN { cx = x + w / 2; cy = y + h / 2; exit !(w >= 24 && (cx - 250)^2 < 144 && (cy - 350)^2 < 144) }'
  zs_menu_command "save settings"
  check "save settings writes the client width as XRes" grep -qx 'XRes         500 ' "$zs_run/zoomscape.config"

  # A double click on the title bar maximises the window.
  xdotool mousemove $((zs_ox + 200)) $((zs_oy - 8)) click --repeat 2 --delay 80 1
  sleep 1.5
  zs_geometry "$window"
  read -r sw sh <<<"$(xwininfo -root | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w, h}')"
  check "maximised to the screen's width (${zs_width}x${zs_height} on ${sw}x${sh})" \
    test "$zs_width" -eq "$sw" -a "$zs_height" -gt $((sh * 8 / 10))
  zs_menu_command "save settings"
  check "save settings writes the maximised width" grep -qx "XRes         $sw " "$zs_run/zoomscape.config"
  zs_menu_command "display/windowed/ 800 x 600 "
  check "windowed 800 x 600 from the maximised window" client_is 800 600
  quit_by_escape
}

# --- the screen saver, held off only while the zoom runs in the active window -------------

saver() { "$ZS_SCREEN_SAVER_STATE"; }

# The X server's saver comes after 2 s without input, unless a program holds it off.
saver_after_idle() {  # saver_after_idle <on|off> <what the program is doing>
  sleep 3.5
  local got
  got=$(saver)
  check "$2: the screen saver is $1 (got $got ms)" test "${got%% *}" = "$1"
}

screen_saver() {
  xset s 2 0
  zs_start
  zs_wait_output 30 zs_box_window "Pix Zoomscape, the guide" >/dev/null || die "no help box at start"
  saver_after_idle on "the guide open at start, no window yet"
  start_with_window
  xdotool mousemove $((zs_ox + 320)) $((zs_oy + 240))
  saver_after_idle off "zooming in the active window"
  xdotool key --window "$window" p
  saver_after_idle off "paused in the active window"
  xdotool key --window "$window" p
  saver_after_idle off "going on after the pause"
  xdotool windowminimize "$window"
  saver_after_idle on "minimised"
  xdotool windowactivate "$window" 2>/dev/null
  saver_after_idle off "back from the task bar"
  xmessage -geometry +700+600 "another program" &
  local other=$!
  local w
  w=$(zs_wait_output 10 xdotool search --onlyvisible --name '^xmessage$') || fail "no other program's window"
  xdotool windowactivate "${w%%$'\n'*}" 2>/dev/null
  saver_after_idle on "in the background"
  kill "$other" 2>/dev/null
  wait "$other" 2>/dev/null
  xdotool windowactivate "$window" 2>/dev/null
  saver_after_idle off "in front again"
  quit_by_escape
  saver_after_idle on "after the run"
}

# --- fullscreen sizes the display does not offer ----------------------------------------

saved() {  # saved <line>: the settings file holds it, once the program has written it
  for _ in $(seq 30); do
    grep -qx -- "$1" "$zs_run/zoomscape.config" && head -n1 "$zs_run/zoomscape.config" | grep -q usage && return 0
    sleep 0.1
  done
  return 1
}

root_size() { xwininfo -root | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w "x" h}'; }

fullscreen_modes() {
  # The display offers 640 x 480 and 800 x 600 beside its own 1280 x 1024, not 1024 x 768.
  printf 'FullScreen YES\nXRes 1024\n' >"$zs_run/zoomscape.config"
  start_with_window
  sleep 1.5  # the display settles in its new mode
  zs_geometry "$window"
  check "fullscreen on the closest size offered (window ${zs_width}x${zs_height}, screen $(root_size))" \
    test "${zs_width}x${zs_height} $(root_size)" = "800x600 800x600"
  check "the log names the size set instead" grep -qE \
    '^GLwindow::SetScreen 1024 x 768, 16 bit not offered: 800 x 600, [0-9]+ bit @ [0-9]+ Hz set instead $' \
    "$zs_run/zoomscape.log"
  zs_menu_command "save settings"
  check "save settings keeps the size asked for" saved 'XRes         1024 '

  # The size is added to the display while the program runs: the next switch finds it.
  xrandr --newmode 1024x768 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync >/dev/null 2>&1
  xrandr --addmode screen 1024x768 >/dev/null 2>&1
  zs_menu_command "display/fullscreen/1024 x 768 "
  window=$(zs_wait_output 20 zs_main_window) || die "no window after the switch"
  sleep 1
  zs_geometry "$window"
  check "the added size is used (window ${zs_width}x${zs_height}, screen $(root_size))" \
    test "${zs_width}x${zs_height} $(root_size)" = "1024x768 1024x768"
  check "only the first switch was replaced" test "$(grep -c 'not offered' "$zs_run/zoomscape.log")" -eq 1
  rm -f "$zs_run/zoomscape.config"
  zs_menu_command "save settings"
  check "save settings still writes 1024" saved 'XRes         1024 '
  quit_by_escape
  check "the desktop has its own size back" test "$(root_size)" = 1280x1024
}

# --- detail screen: the picture follows the window, the rasteriser's threads the screen ----

# The picture sizes of the builds the log names so far (each build's block comes at its end).
built_pictures() { grep -o 'Zoomer: pix [0-9]*x[0-9]*' "$zs_run/zoomscape.log" | cut -d' ' -f3 | tr '\n' ' '; }
raster_threads() { cat /proc/"$zs_pid"/task/*/comm 2>/dev/null | grep -c '^llvmpipe-'; }

screen_detail() {
  zs_args="--detail screen --speed 4 --sync none"
  start_with_window
  check "the window is 640 x 480" client_is 640 480
  # On a 1280x1024 screen two threads hold the frames, as they always did.
  check "two rasteriser threads for a 1280x1024 screen (got $(raster_threads))" test "$(raster_threads)" -eq 2
  sleep 2
  xdotool windowsize "$window" 1000 700
  check "the window manager resized the client area to 1000 x 700" client_is 1000 700
  # Cycles at speed 4 are short; the new build comes at the next one and runs a few.
  sleep 4
  zs_menu_command "display/windowed/ 800 x 600 "
  check "windowed 800 x 600" client_is 800 600
  sleep 4
  quit_by_escape
  # 640 x 480: 768 wide, 576 in its proportions; 1000 x 700: 1280 x 896; 800 x 600: 1024 x 768.
  check "the pictures followed the window ($(built_pictures))" \
    test "$(built_pictures)" = "768x576 1280x896 1024x768 "
}

raster_threads_by_screen() {  # on a 3840x2160 screen, unless the environment names a count
  zs_args="--detail screen"
  start_with_window
  local expected=8
  [ "$(nproc)" -lt 8 ] && expected=$(nproc)
  [ "$expected" -lt 2 ] && expected=2
  check "$expected rasteriser threads for a 3840x2160 screen (got $(raster_threads))" \
    test "$(raster_threads)" -eq "$expected"
  quit_by_escape
  zs_start LP_NUM_THREADS=3
  start_with_window
  check "the user's own LP_NUM_THREADS=3 stands (got $(raster_threads))" test "$(raster_threads)" -eq 3
  quit_by_escape
}

# --- minimised from a fullscreen mode, the desktop goes on answering ---------------------

# Whether the X server answers a client other than the program, within 5 s.
server_answers() { timeout 5 xdpyinfo >/dev/null 2>&1; }

screen_is() {  # screen_is <WxH>: the screen's size, after a moment for the switch
  for _ in $(seq 100); do
    [ "$(timeout 5 xwininfo -root 2>/dev/null | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w "x" h}')" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

minimised() {  # the window is no longer viewable, within 10 s
  for _ in $(seq 100); do
    timeout 5 xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
    sleep 0.1
  done
  return 1
}

# The menu's text of a size: " 640 x 480 ", " 800 x 600 ", "1024 x 768 ".
fullscreen_item() { printf '%4d x %d ' "${1%x*}" "${1#*x}"; }

# One way of minimising the fullscreen window: from the menu, by the window manager, or by
# another program's window taking the focus.
minimise_by() {
  case $1 in
    menu) zs_menu_command "display/mimimize" ;;
    wm) timeout 5 xdotool windowminimize "$window" ;;
    focus) timeout 5 xdotool windowactivate "$other_window" 2>/dev/null ;;
  esac
}

fullscreen_minimise() {
  local rounds=${ZS_MINIMISE_ROUNDS:-2} command size way round asked
  start_with_window
  xmessage -geometry +900+800 "another program" &
  other_pid=$!
  other_window=$(zs_wait_output 10 xdotool search --onlyvisible --name '^xmessage$') || die "no other program's window"
  other_window=${other_window%%$'\n'*}
  for asked in 640x480 800x600 1024x768; do
    # 1024 x 768 is not offered: the closest mode, 800 x 600, stands in for it.
    case $asked in 640x480) size=640x480 ;; *) size=800x600 ;; esac
    command="display/fullscreen/$(fullscreen_item "$asked")"
    timeout 5 xdotool windowactivate "$window" 2>/dev/null
    zs_menu_command "$command" || die "no menu for command $command"
    window=$(zs_wait_output 20 zs_main_window) || die "no window after command $command"
    screen_is "$size" || die "command $command: no fullscreen $size (screen $(root_size))"
    for way in menu wm focus; do
      for round in $(seq "$rounds"); do
        # In a subshell of its own: xdotool itself waits for ever on a server held by
        # another client.
        minimise_by "$way" &
        local driver=$!
        for _ in $(seq 200); do kill -0 "$driver" 2>/dev/null || break; sleep 0.1; done
        kill "$driver" 2>/dev/null
        wait "$driver" 2>/dev/null
        if ! server_answers; then
          fail "fullscreen $asked on $size, minimised by $way (round $round): the X server answers no other client"
          zs_kill
          die "the program held the X server"
        fi
        screen_is 1280x1024 || fail "fullscreen $asked on $size, minimised by $way (round $round): the desktop mode is not back (screen $(root_size))"
        # The program minimises its window itself after the focus has gone: the window is
        # brought back once it is down.
        minimised || fail "fullscreen $asked on $size, minimised by $way (round $round): the window is still shown"
        # Brought back at once after a focus loss, the window can be active in the
        # desktop's mode; that race is another fault than the one held here.
        [ "$way" = focus ] && sleep 1.5
        timeout 5 xdotool windowactivate "$window" 2>/dev/null
        screen_is "$size" || fail "fullscreen $asked on $size, minimised by $way (round $round): the mode is not back after the activation (screen $(root_size))"
        server_answers || die "fullscreen $asked on $size, back from $way (round $round): the X server answers no other client"
      done
      [ "$failures" -eq 0 ] && pass "fullscreen $asked on $size: minimised by $way and back $rounds times, the X server answering"
    done
  done
  kill "$other_pid" 2>/dev/null
  timeout 5 xdotool windowactivate "$window" 2>/dev/null
  sleep 0.5
  quit_by_escape
  check "the desktop has its own size back" test "$(root_size)" = 1280x1024
}

case $scenario in
  screen-detail) screen_detail ;;
  raster-threads) raster_threads_by_screen ;;
  screen-saver) screen_saver ;;
  fullscreen-modes) fullscreen_modes ;;
  fullscreen-minimise) fullscreen_minimise ;;
  pointer-on-centre) pointer_on_centre ;;
  resized) resized ;;
  *) die "unknown scenario $scenario" ;;
esac
finish_report
[ "$failures" -eq 0 ]
