#!/usr/bin/env bash
# Screenshots with the real zoomscape on an X server with a window manager (see
# platform/tests/with_xvfb.sh), driven with xdotool in a fresh folder:
#   screenshots.sh <zoomscape binary> <zoomscape-render binary> <scenario>
# Scenarios: window (F12, PrintScreen and Shift+F12 in a paused window, the names of the
# files), fullscreen (both keys over the whole screen, a larger picture), unwritable (a
# folder that cannot be written), user-dirs (the user's pictures folder).
#
# A frame shot must equal, pixel for pixel, the window as the X server shows it. A picture
# shot must equal the picture zoomscape-render makes from the same seed after some number of
# cycles: the zoom is held on the window's centre for its first cycles, and the pointer is
# put there before they end, so every cycle's picture grows out of the centre, as the
# renderer's are by default.
set -u
here=$(cd "$(dirname "$0")" && pwd)
zs_program=$1
render=$2
scenario=$3
. "$here/../faults/drive.sh"
zs_make_run "shots-$scenario"

die() { fail "$*"; exit 1; }
seed=20261223

shot_files() { (cd "$1" && ls zoomscape-*.png 2>/dev/null); }
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }
differing() { compare -metric AE "$1" "$2" null: 2>&1; }
stddev() { convert "$1" -colorspace gray -format '%[fx:standard_deviation]' info:; }
greater() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a > b)}'; }
console_has() { grep -qxF "$1" "$zs_run/stdout.txt"; }

# Starts the program, puts the pointer on the client centre and waits until the zoom shows
# more than the dark start (the window's own pixels vary).
start_grown() {  # start_grown <options...>
  zs_args="--no-guide --seed $seed --speed 4 $*"
  zs_start
  window=$(zs_wait_output 30 zs_main_window) || die "no zoomscape window"
  # A window that goes fullscreen may still have its first size for a moment.
  for _ in $(seq 100); do
    zs_geometry "$window"
    [ -z "${want_size:-}" ] || [ "${zs_width}x${zs_height}" = "$want_size" ] && break
    sleep 0.1
  done
  xdotool mousemove $((zs_ox + zs_width / 2)) $((zs_oy + zs_height / 2))
  local grown=""
  for _ in $(seq 120); do
    sleep 0.5
    import -window "$window" "$zs_run/look.png" 2>/dev/null || continue
    if greater "$(stddev "$zs_run/look.png")" 0.06; then grown=1; break; fi
  done
  [ -n "$grown" ] || die "the zoom never showed a picture"
}

start_and_pause() {  # start_and_pause <options...>
  start_grown "$@"
  xdotool key p
  sleep 1
}

# The one new screenshot since the files listed in $before; sets $new. Its name is claimed
# at once and the file is complete when the console line comes.
shot_lines() { grep -c '^screenshot ' "$zs_run/stdout.txt"; }
take() {  # take <xdotool key> <what the console line says after the name>
  before=$(shot_files "$shots")
  local lines
  lines=$(shot_lines)
  xdotool key "$1"
  for _ in $(seq 200); do
    [ "$(shot_lines)" -gt "$lines" ] && break
    sleep 0.1
  done
  new=$(comm -13 <(echo "$before") <(shot_files "$shots"))
  [ -n "$new" ] || { fail "$1 wrote no file"; return 1; }
  check "$1 wrote one file ($new)" test "$(echo "$new" | wc -l)" = 1
  local shown=$new
  [ -n "${shots_named:-}" ] && shown=$shots_named/$new
  check "the console names it: screenshot $shown, $2" console_has "screenshot $shown, $2 "
}

# Named by the local time of the press, between the seconds before and after it.
named_in_time() {  # named_in_time <name> <first second> <last second> <suffix>
  local stamp
  stamp=$(echo "$1" | sed -n "s/^zoomscape-\([0-9]\{8\}-[0-9]\{6\}\)$4\.png\$/\1/p")
  [ -n "$stamp" ] && [[ ! "$stamp" < "$2" ]] && [[ ! "$stamp" > "$3" ]]
}

frame_is_screen() {  # frame_is_screen <png> <X window to read back>
  import -window "$2" "$zs_run/screen.png" 2>/dev/null
  check "the frame is $(size_of "$zs_run/screen.png"), as on screen (got $(size_of "$1"))" \
    test "$(size_of "$1")" = "$(size_of "$zs_run/screen.png")"
  check "the frame equals the screen pixel for pixel ($(differing "$1" "$zs_run/screen.png") differ)" \
    test "$(differing "$1" "$zs_run/screen.png")" = 0
}

# The picture shot against the renderer's pictures of the same seed, cycle after cycle.
picture_is_rendered() {  # picture_is_rendered <png> <WxH> [render options...]
  local png=$1 size=$2; shift 2
  check "the picture is $size (got $(size_of "$png"))" test "$(size_of "$png")" = "$size"
  local found=""
  for cycles in $(seq 0 80); do
    "$render" --seed "$seed" --cycles "$cycles" --quiet --png "$zs_run/still.png" "$@" >/dev/null 2>&1 ||
      { fail "zoomscape-render failed"; return; }
    if [ "$(differing "$png" "$zs_run/still.png")" = 0 ]; then found=$cycles; break; fi
  done
  check "the picture equals the rendered picture of some cycle (cycle ${found:-none})" test -n "$found"
  check "the picture is not the start picture" test "${found:-0}" -gt 0
}

window_keys() {
  shots=$zs_run
  start_and_pause
  t0=$(date +%Y%m%d-%H%M%S)
  take F12 "the frame 640x480" || die "no frame shot"
  t1=$(date +%Y%m%d-%H%M%S)
  first=$new
  check "the name is zoomscape-<local time>.png ($first)" named_in_time "$first" "$t0" "$t1" ""
  frame_is_screen "$shots/$first" "$window"

  # The names of the next seconds are taken by files of someone else's: the shot takes the
  # next free one of its second and replaces none.
  t0=$(date +%Y%m%d-%H%M%S)
  now=$(date +%s)
  for s in $(seq 0 9); do
    name=zoomscape-$(date -d "@$((now + s))" +%Y%m%d-%H%M%S).png
    [ -e "$shots/$name" ] || echo "not a screenshot $s" >"$shots/$name"
  done
  take Print "the frame 640x480" || die "no shot by PrintScreen"
  t1=$(date +%Y%m%d-%H%M%S)
  check "a taken name gets -2 ($new)" named_in_time "$new" "$t0" "$t1" "-2"
  frame_is_screen "$shots/$new" "$window"
  check "the first shot is kept" test "$(size_of "$shots/$first")" = 640x480
  for s in $(seq 0 9); do
    name=zoomscape-$(date -d "@$((now + s))" +%Y%m%d-%H%M%S).png
    [ "$name" = "$first" ] && continue
    check "$name is left as it was" grep -qx "not a screenshot $s" "$shots/$name"
  done

  take shift+F12 "the whole picture 768x512" || die "no picture shot"
  picture_is_rendered "$shots/$new" 768x512
  check "the window is still paused: the screen is the frame shot" \
    test "$(differing "$shots/$first" "$zs_run/screen.png")" = 0
  check "no temporary file is left" test -z "$(ls -A "$shots" | grep '^\.')"
  xdotool key Escape
  zs_finish 20
  check "the run ends with status 0 (got $zs_status)" test "$zs_status" = 0
}

fullscreen_keys() {
  shots=$zs_run
  root=$(xwininfo -root | awk '/Window id:/{print $4}')
  read -r sw sh <<<"$(xwininfo -root | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w, h}')"
  want_size=${sw}x${sh}
  start_and_pause --fullscreen desktop --detail medium
  take F12 "the frame ${sw}x${sh}" || die "no frame shot"
  frame_is_screen "$shots/$new" "$root"
  take shift+Print "the whole picture 1024x768" || die "no picture shot"
  picture_is_rendered "$shots/$new" 1024x768 --detail medium
  xdotool key Escape
  zs_finish 20
  check "the run ends with status 0 (got $zs_status)" test "$zs_status" = 0
}

# With --user-dirs the shots go to a Zoomscape folder in the user's pictures folder, the one
# xdg-user-dir names (here set in the user's own user-dirs.dirs), made at the first shot.
user_dirs() {
  command -v xdg-user-dir >/dev/null || { echo "SKIP: xdg-user-dir is not installed"; exit 77; }
  mkdir -p "$zs_run/home/Bilder" "$zs_run/config"
  # The file's own form: the home folder as $HOME.
  echo 'XDG_PICTURES_DIR="$HOME/Bilder"' >"$zs_run/config/user-dirs.dirs"
  export HOME=$zs_run/home XDG_CONFIG_HOME=$zs_run/config XDG_STATE_HOME=$zs_run/state
  shots=$HOME/Bilder/Zoomscape
  shots_named=$shots
  start_grown --user-dirs
  check "no Zoomscape folder before the first shot" test ! -e "$shots"
  take F12 "the frame 640x480" || die "no frame shot in the pictures folder"
  check "the folder is made for the user alone ($(stat -c %a "$shots"))" test "$(stat -c %a "$shots")" = 700
  check "nothing else in the pictures folder" test "$(ls -A "$HOME/Bilder")" = Zoomscape
  check "no shot in the state folder" test -z "$(ls "$zs_run/state/zoomscape" 2>/dev/null | grep '\.png$')"
  take shift+F12 "the whole picture 768x512" || true
  check "two shots in the folder" test "$(shot_files "$shots" | wc -l)" = 2
  xdotool key Escape
  zs_finish 20
  check "the run ends with status 0 (got $zs_status)" test "$zs_status" = 0
}

# The screenshot folder (in the user's pictures folder) cannot be written: a console line says
# why, no file appears, and the zoom goes on. Root may write any folder, so the program then
# runs as nobody.
unwritable_folder() {
  local wrapper="" user
  user=$(id -u):$(id -g)
  if [ "$(id -u)" = 0 ]; then
    id nobody >/dev/null 2>&1 || { echo "SKIP: no user nobody to run as"; exit 77; }
    wrapper="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    user=nobody:nogroup
    bin=$(mktemp -d "${TMPDIR:-/tmp}/zs-shots-bin.XXXXXX")
    trap 'rm -rf "$bin"; zs_end_run' EXIT
    cp "$zs_program" "$bin/zoomscape"
    chmod 0755 "$bin" "$bin/zoomscape"
    zs_program=$bin/zoomscape
  fi
  chmod 0755 "$zs_run"
  # No user-dirs.dirs names a pictures folder: it is ~/Pictures.
  mkdir -p "$zs_run/home/Pictures/Zoomscape" "$zs_run/config"
  chown -R "$user" "$zs_run"
  shots=$zs_run/home/Pictures/Zoomscape
  shots_named=$shots
  chmod 0555 "$shots"
  $wrapper test -w "$shots" && { echo "SKIP: the folder stays writable for the user"; exit 77; }
  zs_wrapper=$wrapper
  export HOME=$zs_run/home XDG_STATE_HOME=$zs_run/state XDG_CONFIG_HOME=$zs_run/config
  start_grown --user-dirs --log "$zs_run/zoomscape.log"
  xdotool key F12
  for _ in $(seq 100); do
    grep -q '^screenshot ' "$zs_run/stdout.txt" && break
    sleep 0.1
  done
  check "the console says why no shot was written" \
    grep -qE "^screenshot not written: cannot write $shots/zoomscape-[0-9]{8}-[0-9]{6}\.png: Permission denied $" \
    "$zs_run/stdout.txt"
  check "no file appeared in the folder" test -z "$(ls -A "$shots")"
  import -window "$window" "$zs_run/a.png" 2>/dev/null
  local moved=""
  for _ in $(seq 20); do
    sleep 0.5
    import -window "$window" "$zs_run/b.png" 2>/dev/null
    [ "$(differing "$zs_run/a.png" "$zs_run/b.png")" != 0 ] && { moved=1; break; }
  done
  check "the zoom goes on after the failed shot" test -n "$moved"
  check "the log is written as before" grep -q '^zoomscape 2.0b log, ' "$zs_run/zoomscape.log"
  chmod 0755 "$shots"
  take shift+F12 "the whole picture 768x512" || true
  xdotool key Escape
  zs_finish 20
  check "the run ends with status 0 (got $zs_status)" test "$zs_status" = 0
}

case $scenario in
  window) window_keys ;;
  fullscreen) fullscreen_keys ;;
  unwritable) unwritable_folder ;;
  user-dirs) user_dirs ;;
  *) die "unknown scenario $scenario" ;;
esac
if [ "$failures" -ne 0 ]; then
  echo "stdout and stderr of the program:"
  cat "$zs_run/stdout.txt" "$zs_run/stderr.txt" 2>/dev/null | tail -n 30
fi
[ "$failures" -eq 0 ]
