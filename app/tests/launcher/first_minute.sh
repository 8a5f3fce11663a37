#!/usr/bin/env bash
# The first minute of Zoomscape as the application menu starts it, on a 1920 x 1080 desktop
# with a window manager (platform/tests/with_xvfb.sh), run from the launcher's own Exec line:
#   first_minute.sh <zoomscape binary> <desktop entry> [folder for the pictures and figures]
# The guide is closed with a click on its OK button, and the pointer stays there. From 2 s on,
# a screenshot every 5 s for the first minute must show no frame whose client area is more
# than 10 % black. Then the arrow keys, p, a, F12 and "save settings" must each show their
# notice: white letters in the notice's place, which the same keys without --osd do not
# draw. The figures go to standard output (and, with a folder, beside its pictures).
set -u
here=$(cd "$(dirname "$0")" && pwd)
zs_program=$1
entry=$2
keep=${3:-}
. "$here/../faults/drive.sh"

zs_make_run launcher
[ -n "$keep" ] && mkdir -p "$keep"
figures=$zs_run/figures.txt
: >"$figures"
note() { echo "$*"; echo "$*" >>"$figures"; }

exec_line=$(sed -n 's/^Exec=//p' "$entry")
case $exec_line in
  "zoomscape "*) ;;
  *) fail "the launcher's Exec line is not a zoomscape command: $exec_line"; exit 1 ;;
esac
launcher_args=${exec_line#zoomscape }
note "launcher: $exec_line"

# A home of the run's own: --user-dirs keeps the settings, the log and the shots there.
start_launcher() {  # start_launcher <name> <options...>
  local home=$zs_run/$1; shift
  mkdir -p "$home"
  zs_args="$*"
  zs_start HOME="$home" XDG_CONFIG_HOME= XDG_STATE_HOME= XDG_PICTURES_DIR=
}

# The guide's OK button: the box's one button sits centred near its bottom edge.
click_ok() {
  local box x y w h
  box=$(zs_wait_output 30 zs_box_window "Pix Zoomscape, the guide") || return 1
  read -r x y w h <<<"$(xwininfo -id "$box" | awk '
    /Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}')"
  ok_x=$((x + w / 2))
  ok_y=$((y + h - 38))
  xdotool mousemove "$ok_x" "$ok_y" click 1
  for _ in $(seq 30); do
    [ -z "$(zs_box_window "Pix Zoomscape, the guide")" ] && return 0
    sleep 0.1
  done
  # A click the box missed: the key closes it, the pointer stays on the button.
  zs_key_to "$box" Return
  sleep 1
  [ -z "$(zs_box_window "Pix Zoomscape, the guide")" ]
}

window_up() {
  win=$(zs_wait_output 30 zs_main_window) || return 1
  sleep 0.5
  zs_geometry "$win"
}

# The share of the client area that is black country, in 0..1: blocks of 16 x 16 pixels that
# are pure black, the colour the window is cleared with, through and through. The black round
# a speck, or a band the picture leaves, is that; a dark phase of the picture has near-black
# and black pixels among its texture, even whole dark patches of it (up to 14 % of 8 x 8
# blocks under 1 % grey in one run, 1 % of these), but seldom a pure black block this large.
black_share() {  # black_share <screenshot>
  convert "$1" -crop "${zs_width}x${zs_height}+${zs_ox}+${zs_oy}" +repage \
    -fx '(r == 0 && g == 0 && b == 0) ? 0 : 1' -scale 6.25% -threshold 0 -format '%[fx:1-mean]' info:
}
# The share of single pixels that are black (under 1 % grey), for the figures.
black_pixels() {
  convert "$1" -crop "${zs_width}x${zs_height}+${zs_ox}+${zs_oy}" +repage -colorspace gray \
    -threshold 1% -format '%[fx:1-mean]' info:
}

# A notice is a box that lets 40 % of the picture through, with pure white letters: in its
# middle, every pixel is white or dark. Prints the white pixels and those neither white nor
# dark there (which the picture alone shows unless it is dark all over, and then it shows
# no white letters).
notice_pixels() {  # notice_pixels <screenshot>
  # The box ends a sixteenth of the height above the bottom edge; ten rows above its end and
  # 40 pixels each side of the middle are inside it however long the notice and however
  # large its letters.
  local bottom=$((zs_oy + zs_height - zs_height / 16))
  local region="80x10+$((zs_ox + zs_width / 2 - 40))+$((bottom - 12))"
  convert "$1" -crop "$region" +repage -fx '(r==1 && g==1 && b==1) ? 1 : 0' \
    -format '%[fx:int(mean*w*h+0.5)] ' info:
  convert "$1" -crop "$region" +repage -fx '(r==1 && g==1 && b==1) ? 0 : (max(max(r,g),b) > 0.43 ? 1 : 0)' \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

greater() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a > b)}'; }

# --- the first minute -----------------------------------------------------------------------
start_launcher home-osd $launcher_args
click_ok || fail "the guide could not be closed by its OK button"
window_up || { fail "no window"; exit 1; }
started=$(date +%s.%N)
note "window ${zs_width}x${zs_height} at ${zs_ox},${zs_oy}; pointer left on the guide's OK button at $ok_x,$ok_y"
worst=0
for at in 2 5 10 15 20 25 30 35 40 45 50 55 60; do
  now=$(date +%s.%N)
  wait_s=$(awk -v s="$started" -v n="$now" -v a="$at" 'BEGIN{d=s+a-n; print (d > 0 ? d : 0)}')
  sleep "$wait_s"
  zs_alive || { fail "the program ended before ${at} s"; break; }
  scrot -o "$zs_run/at-$at.png" 2>/dev/null || import -window root "$zs_run/at-$at.png"
  share=$(black_share "$zs_run/at-$at.png")
  pixels=$(black_pixels "$zs_run/at-$at.png")
  note "$(printf 'at %2d s: %5.1f %% black country, %5.1f %% black pixels' "$at" \
    "$(awk -v b="$share" 'BEGIN{print 100*b}')" "$(awk -v b="$pixels" 'BEGIN{print 100*b}')")"
  greater "$share" "$worst" && worst=$share
  check "at $at s no more than 10 % of the client area is black" \
    awk -v b="$share" 'BEGIN{exit !(b <= 0.10)}'
done
note "worst: $(awk -v b="$worst" 'BEGIN{printf "%.1f", 100*b}') % black country"
if [ -n "$keep" ]; then
  for at in 2 10 60; do
    [ -f "$zs_run/at-$at.png" ] && convert "$zs_run/at-$at.png" -crop "${zs_width}x${zs_height}+${zs_ox}+${zs_oy}" \
      +repage "$keep/first-minute-at-$at.png"
  done
fi
zs_key_to "$win" Escape
zs_finish 20

# --- the notices -----------------------------------------------------------------------
# The same keys and command in a run with --osd and in one without: after each, the band of
# the notice in both.
notices_run() {  # notices_run <name> <options...>: sets whites_<action> for each action
  local name=$1; shift
  start_launcher "$name" "$@"
  click_ok || fail "$name: the guide could not be closed"
  window_up || { fail "$name: no window"; return; }
  # The hint of the first seconds goes first.
  sleep 7
  local action key
  for action in up down p p-again a f12 save; do
    case $action in
      up) xdotool key --window "$win" Up ;;
      down) xdotool key --window "$win" Down ;;
      p|p-again) xdotool key --window "$win" p ;;
      a) xdotool key --window "$win" a ;;
      f12) xdotool key --window "$win" F12 ;;
      # The notice holds for 1.2 s before it fades: no wait after the click but the 0.3 s.
      save) zs_click_wait=0 zs_menu_command "save settings" ;;
    esac
    sleep 0.3
    scrot -o "$zs_run/$name-$action.png" 2>/dev/null || import -window root "$zs_run/$name-$action.png"
    printf -v "pixels_${name//-/_}_${action//-/_}" '%s' "$(notice_pixels "$zs_run/$name-$action.png")"
    # Until the notice has gone.
    sleep 1.6
  done
  zs_key_to "$win" Escape
  zs_finish 20
}
plain_args=$(echo " $launcher_args " | sed 's/ --osd / /; s/^ *//; s/ *$//')
notices_run osd $launcher_args
notices_run plain $plain_args
# A notice: at least 20 white pixels of its letters, and no more than 2 % of the middle
# neither white nor dark.
is_notice() { awk -v w="$1" -v o="$2" -v n="$3" 'BEGIN{exit !(w >= 20 && o <= 0.02 * n)}'; }
middle=800
for action in up down p p-again a f12 save; do
  with_var="pixels_osd_${action//-/_}" without_var="pixels_plain_${action//-/_}"
  read -r with_white with_other <<<"${!with_var:-0 0}"
  read -r without_white without_other <<<"${!without_var:-0 0}"
  note "notice after $action: white $with_white, other $with_other of $middle with --osd;" \
    "white $without_white, other $without_other without"
  check "$action shows its notice with --osd" is_notice "$with_white" "$with_other" "$middle"
  check "$action shows none without --osd" eval '! is_notice "$without_white" "$without_other" "$middle"'
done
shots=$(find "$zs_run/home-osd" "$zs_run/osd" -name 'zoomscape-*.png' 2>/dev/null | head -n1)
check "F12 wrote its shot into the pictures folder" test -n "$shots"
check "save settings wrote the settings file" test -f "$zs_run/osd/.config/zoomscape/zoomscape.config"
if [ -n "$keep" ]; then
  for action in up f12 save; do
    convert "$zs_run/osd-$action.png" -crop "${zs_width}x${zs_height}+${zs_ox}+${zs_oy}" +repage \
      "$keep/notice-after-$action.png" 2>/dev/null
  done
  cp "$figures" "$keep/figures.txt"
fi

[ "$failures" -eq 0 ] && echo "all checks passed"
[ "$failures" -eq 0 ]
