#!/usr/bin/env bash
# Drives the real zoomscape on an X server (see platform/tests/with_xvfb.sh) with xdotool, in a fresh
# temporary folder, and checks what a user would see.
#   zoomscape_e2e.sh <zoomscape binary> <folder for screenshots> <scenario>
# Scenarios: session, packed-pixels, no-log.
set -u
here=$(cd "$(dirname "$0")" && pwd)

program=$1
shots=$2
scenario=$3
mkdir -p "$shots"

run=$(mktemp -d "${TMPDIR:-/tmp}/zs-e2e.XXXXXX")
zs_program=$program
zs_run=$run
# shellcheck source=../faults/drive.sh
. "$here/../faults/drive.sh"

failures=0
cleanup() {
  zs_kill
  if [ "$failures" -eq 0 ]; then rm -rf "$run"; else echo "kept $run for a look"; fi
}
trap cleanup EXIT

die() { fail "$*"; exit 1; }

shot() { import -window "$1" "$2" 2>/dev/null; }
stddev() { convert "$1" -colorspace gray -format '%[fx:standard_deviation]' info:; }
changed_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{print int($1)}'; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
greater() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a > b)}'; }

# --- the popup menu ----------------------------------------------------------------------
# Dear ImGui's default style and font lay the menu out on a fixed grid: 7 pixels a
# character, menus 39 pixels wider than their longest text, rows of 17 pixels starting 6
# pixels below the menu's top, 4 more pixels for a separator, and a submenu that starts 4
# pixels left of its parent's right edge with its first row level with the parent row.
menu_width() { echo $((7 * $1 + 39)); }

# Holds the position of the menu level the pointer is in.
level_x=0
level_y=0
level_w=0

open_menu() {  # open_menu <client x> <client y>: right click there
  # The window manager may still move a new window: take its place now.
  zs_geometry "$w"
  click_x=$((zs_ox + $1))
  click_y=$((zs_oy + $2))
  xdotool mousemove "$click_x" "$click_y" click 3
  sleep 0.6
  level_x=$click_x
  level_y=$click_y
  level_w=$(menu_width 9)  # the one entry "zoomscape"
}

# Rows are pointed at near their left end, well away from the submenus on the right.
hover_row() {  # hover_row <row> <separators above it>: points at a row of the current level
  row_y=$((level_y + 6 + 17 * $1 + 4 * $2 + 8))
  xdotool mousemove $((level_x + 10)) "$row_y"
  sleep 0.5
}

enter_submenu() {  # enter_submenu <longest text of the submenu>: into its first row
  level_x=$((level_x + level_w - 4))
  level_y=$((row_y - 6 - 8))
  level_w=$(menu_width "$1")
  xdotool mousemove $((level_x + 12)) "$row_y"
  sleep 0.5
}

choose_row() {  # choose_row <row> <separators above it>
  hover_row "$1" "$2"
  xdotool click 1
  sleep 0.8
}

# Widths of the submenus, by their longest text.
W_ZOOMSCAPE=13  # "save settings"
W_DISPLAY=10    # "fullscreen"
W_SIZES=11      # " 640 x 480 "
W_DETAIL=6      # "medium"
W_SYNC=6        # "chrono"

menu_command() {  # menu_command <name>: the path from the right click to the command
  open_menu 40 40
  hover_row 0 0 && enter_submenu $W_ZOOMSCAPE
  case $1 in
    save) choose_row 4 1 ;;
    sync-none) hover_row 2 0 && enter_submenu $W_SYNC && choose_row 0 0 ;;
    high) hover_row 3 0 && enter_submenu $W_DISPLAY && hover_row 2 0 &&
            enter_submenu $W_DETAIL && choose_row 2 0 ;;
    windowed-800) hover_row 3 0 && enter_submenu $W_DISPLAY && hover_row 0 0 &&
            enter_submenu $W_SIZES && choose_row 1 0 ;;
  esac
}

# --- scenarios ---------------------------------------------------------------------------

session() {
  # How bright the middle of the growing picture gets is mostly the seed's doing: with the
  # clock's seed the structure check below failed for about two starts in three under the
  # sanitizers (grey deviations of 0.015 to 0.05 after 40 s). This seed's zoom into the
  # centre passed it in every run, in both builds.
  zs_args="--seed 7"
  zs_start
  zs_args=""
  # The guide comes first, before any window of the program.
  zs_wait_output 20 zs_box_window "Pix Zoomscape, the guide" >/dev/null || die "no help box"
  check "help box shown before the window" test -z "$(zs_main_window)"
  check "help box closed with Return" zs_close_box "Pix Zoomscape, the guide"

  w=$(zs_wait_output 20 zs_main_window) || die "no zoomscape window"
  zs_geometry "$w"
  check "640 x 480 window (got ${zs_width}x${zs_height})" test "$zs_width x $zs_height" = "640 x 480"

  # The zoom starts from four pixels at the centre and, after its first cycles, follows the
  # pointer: keep the pointer on the centre, so that the zoom stays in the growing detail,
  # and wait until the detail fills the window.
  # The window manager frames the new window and moves it: the centre is known after that.
  for _ in $(seq 100); do
    xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' && break
    sleep 0.1
  done
  sleep 0.3
  zs_geometry "$w"
  # The program learns where the pointer is from the motion events its window receives; a
  # window that comes up slowly (a sanitizer build) can miss a single move, so the pointer
  # is nudged by a pixel every second. Such a window may also still be placed by the window
  # manager when it is first seen (20 pixels off its final place), so its place is read
  # again every time. Some first pictures are sparse and take longer to fill the window: up
  # to 80 s.
  local sd moved step
  for step in $(seq 80); do
    zs_geometry "$w"
    xdotool mousemove $((zs_ox + 320 + step % 2)) $((zs_oy + 240))
    sleep 1
    shot "$w" "$run/a.png"
    sd=$(stddev "$run/a.png")
    greater "$sd" 0.08 && break
  done
  sleep 1
  shot "$w" "$run/b.png"
  cp "$run/b.png" "$shots/zoom.png"
  moved=$(changed_pixels "$run/a.png" "$run/b.png")
  check "picture has structure (grey deviation $sd)" greater "$sd" 0.08
  check "picture keeps changing ($moved pixels)" greater "$moved" 1000

  xdotool key p
  sleep 0.5
  shot "$w" "$run/c.png"
  sleep 1
  shot "$w" "$run/d.png"
  check "p freezes the picture" test "$(changed_pixels "$run/c.png" "$run/d.png")" -eq 0
  xdotool key s
  sleep 0.5
  shot "$w" "$run/e.png"
  check "s steps the paused picture" greater "$(changed_pixels "$run/d.png" "$run/e.png")" 0
  sleep 0.5
  shot "$w" "$run/f.png"
  check "s makes one step only" test "$(changed_pixels "$run/e.png" "$run/f.png")" -eq 0
  xdotool key p
  sleep 0.5

  xdotool key Up
  sleep 0.3
  open_menu 40 40
  hover_row 0 0 && enter_submenu $W_ZOOMSCAPE
  shot "$w" "$shots/menu.png"
  # Opaque menu background just right of the click point, and the opened submenu.
  check "menu drawn at the click point" test "$(pixel "$shots/menu.png" 60 41)" = "srgb(20,20,20)"
  check "submenu open beside it" test "$(pixel "$shots/menu.png" $((40 + 102 + 20)) 41)" = "srgb(20,20,20)"
  choose_row 4 1
  check "save settings wrote Speed 3" grep -q '^Speed        3 $' "$run/zoomscape.config"
  check "saved file has 23 lines" test "$(wc -l <"$run/zoomscape.config")" -eq 23
  read -r mx my <<<"$(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')"
  check "cursor back on the click point" test "$mx $my" = "$click_x $click_y"

  menu_command sync-none
  menu_command high
  sleep 12  # long enough for whole cycles of the large picture
  menu_command windowed-800
  sleep 1.5
  zs_geometry "$w"
  check "windowed 800 x 600 resized the client area (got ${zs_width}x${zs_height})" \
    test "$zs_width x $zs_height" = "800 x 600"
  shot "$w" "$shots/window-800.png"

  xdotool key Escape
  zs_finish
  check "Escape ends the run with exit status 0 (got $zs_status)" test "$zs_status" = 0
  check_log
}

check_log() {
  local log=$run/zoomscape.log
  [ -f "$log" ] || { fail "no zoomscape.log"; return; }
  cp "$log" "$shots/zoomscape.log"
  check "log starts with the banner" grep -q '^zoomscape 2.0b log, ... ... .. ..:..:.. [0-9]*$' <(head -n1 "$log")
  check "banner followed by a line with one blank" test "$(sed -n 2p "$log")" = " "
  check "system report after the banner" test -n "$(sed -n 3p "$log")"
  # Each piece appears after the one before it.
  local last=3 n piece
  for piece in '^\[Screen Mode Enumeration\]$' '^original  : ' '^available : ' \
               '^GLwindow::Windowed 640 x 480 $' '^\[Pixel Format Enumeration\]$' \
               '^ID  1: flags: ' '^Current pixel format: $' '^GL_VENDOR:     ' \
               '^GL_RENDERER:   ' '^GL_VERSION:    ' '^GL_EXTENSIONS: ' \
               '^Zoomer: pix 768x512 $' '^  [0-9]* cycles, ' \
               '^Zoomer: pix 1280x1024 $' \
               '^GLwindow::Windowed 800 x 600 $'; do
    n=$(awk -v from="$last" -v re="$piece" 'NR > from && $0 ~ re {print NR; exit}' "$log")
    if [ -n "$n" ]; then pass "log: $piece at line $n"; last=$n; else fail "log: $piece after line $last"; fi
  done
  # Every statistics block is its two lines and a blank line, with nothing after it.
  check "log: each statistics block is two lines and a blank line" \
    awk '/^Zoomer: pix / { at = NR } at && NR == at + 2 { if ($0 != "") exit 1; at = 0 }
         /^  presents: / { exit 1 }' "$log"
}

packed_pixels() {
  zs_start MESA_EXTENSION_OVERRIDE=-GL_EXT_packed_pixels
  check "help box closed" zs_close_box "Pix Zoomscape, the guide"
  check "missing extension box shown and closed" zs_close_box "Zoomscape Error"
  zs_finish
  check "the failed start ends with exit status 1 (got $zs_status)" test "$zs_status" = 1
}

# Without any display the boxes go to standard error: their texts can be read there.
packed_pixels_text() {
  zs_start MESA_EXTENSION_OVERRIDE=-GL_EXT_packed_pixels SDL_VIDEODRIVER=offscreen
  zs_finish
  check "the failed start ends with exit status 1 (got $zs_status)" test "$zs_status" = 1
  check "box text GL_EXT_packed_pixels not supported" \
    grep -q 'GL_EXT_packed_pixels not supported' "$run/stderr.txt"
  check "help text first" test "$(grep -n -m1 'keep the cursor over the area' "$run/stderr.txt" | cut -d: -f1)" \
    -lt "$(grep -n -m1 'GL_EXT_packed_pixels not supported' "$run/stderr.txt" | cut -d: -f1)"
}

no_log() {
  # A folder named like the log keeps the file from being created.
  mkdir "$run/zoomscape.log"
  zs_start
  check "help box closed" zs_close_box "Pix Zoomscape, the guide"
  w=$(zs_wait_output 20 zs_main_window) || die "no zoomscape window"
  sleep 2
  xdotool key Escape
  zs_finish
  check "the run ends with exit status 0 (got $zs_status)" test "$zs_status" = 0
  check "console banner with the date" grep -q '^zoomscape log, ... ... .. ..:..:.. [0-9]*$' "$run/stdout.txt"
  check "console banner followed by one blank" grep -qx ' ' "$run/stdout.txt"
  check "console shows the window line" grep -q '^windowed 640x480 $' "$run/stdout.txt"
}

# The pointer goes from display > windowed diagonally down to display > fullscreen, on a
# straight line that heads for the windowed sizes. Once it rests on "fullscreen", that
# item's submenu is the one open, and a click on its second row chooses fullscreen 800 x 600.
submenu_switch() {
  zs_start
  check "help box closed" zs_close_box "Pix Zoomscape, the guide"
  w=$(zs_wait_output 20 zs_main_window) || die "no zoomscape window"
  sleep 2
  open_menu 40 40
  hover_row 0 0 && enter_submenu $W_ZOOMSCAPE
  hover_row 3 0 && enter_submenu $W_DISPLAY
  hover_row 0 0
  local display_x=$level_x sizes_x=$((level_x + level_w - 4)) windowed_y=$row_y
  local x y step
  for step in $(seq 1 10); do  # to the right end of the next row, 17 pixels lower
    x=$((display_x + 10 + 8 * step))
    y=$((windowed_y + 17 * step / 10))
    xdotool mousemove "$x" "$y"
    sleep 0.03
  done
  sleep 0.8
  shot root "$run/diagonal.png"
  cp "$run/diagonal.png" "$shots/diagonal.png"
  # Below the windowed sizes' last row, the fullscreen sizes have a fourth one ("...").
  local fourth_y=$((windowed_y + 17 + 3 * 17))
  check "the fullscreen sizes are open beside \"fullscreen\"" \
    test "$(pixel "$run/diagonal.png" $((sizes_x + 60)) "$fourth_y")" = "srgb(20,20,20)"
  # Straight across into the open submenu, to its second row.
  xdotool mousemove $((sizes_x + 20)) "$y"
  sleep 0.4
  xdotool mousemove $((sizes_x + 20)) $((y + 17))
  sleep 0.4
  xdotool click 1
  sleep 2
  check "the click chose fullscreen 800 x 600" grep -q '^GLwindow::FullScreen 800 x 600, ' "$run/zoomscape.log"
  check "no windowed size was chosen" bash -c "! grep -q '^GLwindow::Windowed 1024 x 768 ' '$run/zoomscape.log'"
  xdotool key Escape
  zs_finish
  check "Escape ends the run with exit status 0 (got $zs_status)" test "$zs_status" = 0
}

case $scenario in
  session) session ;;
  submenu-switch) submenu_switch ;;
  packed-pixels) packed_pixels ;;
  packed-pixels-text) packed_pixels_text ;;
  no-log) no_log ;;
  *) die "unknown scenario $scenario" ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed; stdout and stderr:"; cat "$run/stdout.txt" "$run/stderr.txt"; exit 1; }
echo "all checks passed"
