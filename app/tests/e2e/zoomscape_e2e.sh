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
  zs_menu_open 40 40 || die "no menu"
  zs_menu_point zoomscape/move || die "no submenu"
  shot "$w" "$shots/menu.png"
  # Opaque menu background just right of the click point, and the opened submenu.
  check "menu drawn at the click point" test "$(pixel "$shots/menu.png" 60 41)" = "srgb(20,20,20)"
  read -r left _ <<<"$(zs_menu_rect zoomscape/move)"
  check "submenu open beside it" test "$(pixel "$shots/menu.png" $((left + 20)) 41)" = "srgb(20,20,20)"
  zs_menu_point "zoomscape/save settings" && xdotool click 1
  sleep 0.8
  check "save settings wrote Speed 3" grep -q '^Speed        3 $' "$run/zoomscape.config"
  check "saved file has 23 lines" test "$(wc -l <"$run/zoomscape.config")" -eq 23
  read -r mx my <<<"$(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')"
  check "cursor back on the click point" test "$mx $my" = "$zs_click_x $zs_click_y"

  zs_menu_command sync/none
  zs_menu_command display/detail/high
  sleep 12  # long enough for whole cycles of the large picture
  zs_menu_command "display/windowed/ 800 x 600 "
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
  zs_menu_open 40 40 || die "no menu"
  zs_menu_point zoomscape/display || die "no display submenu"
  zs_menu_point zoomscape/display/windowed || die "no windowed item"
  local wl wt wr wb fl ft fr fb sl l t r b x y step
  read -r wl wt wr wb <<<"$(zs_menu_rect zoomscape/display/windowed)"
  read -r fl ft fr fb <<<"$(zs_menu_rect zoomscape/display/fullscreen)"
  read -r sl _ <<<"$(zs_menu_rect "zoomscape/display/windowed/ 640 x 480 ")"
  local start_x=$((zs_ox + wl + 10)) start_y=$zs_menu_y
  local down=$(( (ft + fb) / 2 - (wt + wb) / 2 ))
  for step in $(seq 1 10); do  # 80 pixels right and down to the next row's middle
    x=$((start_x + 8 * step))
    y=$((start_y + down * step / 10))
    xdotool mousemove "$x" "$y"
    sleep 0.03
  done
  sleep 0.8
  shot root "$run/diagonal.png"
  cp "$run/diagonal.png" "$shots/diagonal.png"
  # The fullscreen sizes have a fourth item ("..."), drawn where the menu says.
  check "the fullscreen sizes are open beside \"fullscreen\"" zs_menu_rect "zoomscape/display/fullscreen/..." 3
  read -r l t r b <<<"$(zs_menu_rect "zoomscape/display/fullscreen/..." 3)"
  check "the fullscreen sizes are drawn" \
    test "$(pixel "$run/diagonal.png" $((zs_ox + l + 40)) $((zs_oy + (t + b) / 2)))" = "srgb(20,20,20)"
  check "the windowed sizes are closed" \
    bash -c "! grep -q '^zoomscape/display/windowed/' '$(zs_menu_items)'"
  # Straight across into the open submenu, to its second item.
  read -r l t r b <<<"$(zs_menu_rect "zoomscape/display/fullscreen/ 800 x 600 ")"
  xdotool mousemove $((zs_ox + l + 20)) "$y"
  sleep 0.4
  xdotool mousemove $((zs_ox + l + 20)) $((zs_oy + (t + b) / 2))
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
