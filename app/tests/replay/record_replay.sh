#!/usr/bin/env bash
# A flight flown in the real window with the pointer driven by xdotool and recorded, then
# drawn again: by zoomscape-render (every recorded picture again, the frame on screen during
# a pause again pixel for pixel, a flight with one digit changed refused with its cycle, a
# larger frame size with the same pictures) or by the window itself (zoomscape --replay,
# recorded once more: the same cycles, the same paused frame; a changed digit leaves the
# pointer to steer). Runs on a private Xvfb with openbox (platform/tests/with_xvfb.sh):
#   record_replay.sh <zoomscape> <zoomscape-render> <render|window>
set -u
here=$(cd "$(dirname "$0")" && pwd)
zs_program=$1
render=$2
scenario=$3
. "$here/../faults/drive.sh"

zs_make_run "replay-$scenario"
flight=$zs_run/flight.txt

die() { fail "$*"; report; exit 1; }
report() {
  [ "$failures" -eq 0 ] && { echo "all checks passed"; return; }
  echo "$failures check(s) failed; the program's output and the flight:"
  cat "$zs_run/stdout.txt" "$zs_run/stderr.txt" 2>/dev/null | cut -c1-300 | tail -n 30
  head -n 40 "$flight" 2>/dev/null
}

managed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }

start_window() {  # the program with $zs_args, its window found and placed
  # The window of a run before is gone first, so that it cannot be taken for the new one.
  for _ in $(seq 100); do [ -z "$(zs_main_window)" ] && break; sleep 0.1; done
  : >"$zs_run/stdout.txt"
  zs_start
  window=$(zs_wait_output 30 zs_main_window) || die "no zoomscape window"
  for _ in $(seq 100); do managed "$window" && break; sleep 0.1; done
  sleep 0.3
  zs_geometry "$window"
}

cycles_in() { grep -c '^cycle ' "$1" 2>/dev/null; }

wait_cycles() {  # wait_cycles <file> <count>: until the file holds that many cycle lines
  for _ in $(seq 600); do
    [ "$(cycles_in "$1")" -ge "$2" ] && return 0
    zs_alive || die "the program ended while waiting for cycle $2 (status: $(wait "$zs_pid"; echo $?))"
    sleep 0.1
  done
  die "no cycle $2 in $1 after 60 s"
}

at() { xdotool mousemove $((zs_ox + $1)) $((zs_oy + $2)); }

# Pauses with [p], takes the window's picture with the pointer outside it, and goes on.
paused_shot() {  # paused_shot <png>
  sleep 0.4  # into the cycle, away from its upload frames
  xdotool key --window "$window" p
  sleep 0.5
  xdotool mousemove 1250 1000
  sleep 0.5
  import -window "$window" "$1" 2>/dev/null || fail "no screenshot of the paused window"
  xdotool key --window "$window" p
}

quit_by_escape() {
  zs_key_to "$window" Escape
  zs_finish 20
  check "Escape ends the run with status 0 (got $zs_status)" test "$zs_status" = 0
}

# Flies a flight into $1: the centre until the detail fills the picture (away from it the
# picture would stay black where the pointer leads), a speed step, then the pointer to and
# fro beside the middle, curved steering from the menu, a pause with a screenshot in a
# cycle whose aim is not the one before (along a straight line the two paths are alike),
# and on to two more cycles. The pointer moves a moment after a cycle has begun, so that
# it steers the cycle after that one.
fly() {  # fly <flight file> <paused screenshot>
  zs_args="--no-guide --seed 2718281 --speed 4 --filter nearest --windowed 640x480 --record $1"
  xdotool mousemove 700 500
  start_window
  at 320 240
  wait_cycles "$1" 9
  xdotool key --window "$window" Down
  sleep 0.3
  at 370 219
  wait_cycles "$1" 11
  zs_menu_command "steer/curved" 280 257
  wait_cycles "$1" 12
  sleep 0.3
  at 370 219
  wait_cycles "$1" 13
  sleep 0.3
  at 280 257
  wait_cycles "$1" 14
  paused_shot "$2"
  at 370 219
  wait_cycles "$1" 16
  quit_by_escape
  check "the flight ends with its end record" test "$(tail -n1 "$1")" = end
  # Without them the replays below would prove less.
  check "the flight holds the speed step, the steering change and the pause" \
    test "$(awk '$1 == "change" {print $4, $5} $1 == "pause" {print $1}' "$1" | sort -u | tr '\n' ' ')" = "pause speed 3 steer curved "
}

# Sets pause_cycle and pause_frame to the frame that was on screen during the first pause:
# the one before the frame the pause record names.
paused_frame() {  # paused_frame <flight file>
  read -r pause_cycle pause_frame <<<"$(awk '$1 == "pause" {print $2, $3; exit}' "$1")"
  [ -n "${pause_cycle:-}" ] || die "no pause record in $1"
  pause_frame=$((pause_frame - 1))
  # Paused between two cycles: the last frame of the cycle before was on screen.
  if [ "$pause_frame" -lt 0 ]; then pause_cycle=$((pause_cycle - 1)); fi
}

frame_file() {  # frame_file <folder> <index>; a negative index counts from the end
  if [ "$2" -ge 0 ]; then printf '%s/frame-%05d.png' "$1" "$2"; else ls "$1"/frame-*.png | tail -n $((-$2)) | head -n1; fi
}

same_pixels() {  # same_pixels <png> <png>: no pixel differs
  local n
  n=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "$n" = 0 ] || { echo "  $n pixels differ between $1 and $2"; return 1; }
}

frames_in() { ls "$1"/frame-*.png 2>/dev/null | wc -l; }

# A digit changed in a copy of the flight, by an awk program over its lines.
changed_flight() {  # changed_flight <copy> <awk program>
  awk "$2" "$flight" >"$1"
  cmp -s "$flight" "$1" && die "the change left $1 as it was"
}

# --- zoomscape-render --replay --------------------------------------------------------------

replayed_by_the_renderer() {
  fly "$flight" "$zs_run/paused.png"
  "$render" --replay "$flight" --y4m /dev/null --quiet 2>"$zs_run/replay.err"
  check "the whole flight replays with every recorded picture (status $?)" test $? = 0 -a ! -s "$zs_run/replay.err"

  paused_frame "$flight"
  "$render" --replay "$flight" --from-cycle "$pause_cycle" --to-cycle "$pause_cycle" \
    --frames-dir "$zs_run/cut" --quiet || fail "the paused cycle does not replay"
  local shown
  if [ "$pause_frame" -ge 0 ]; then shown=$(frame_file "$zs_run/cut" "$pause_frame"); else shown=$(frame_file "$zs_run/cut" -1); fi
  echo "  paused on frame $pause_frame of cycle $pause_cycle: $shown"
  check "the replayed frame is the window's paused frame, pixel for pixel" same_pixels "$zs_run/paused.png" "$shown"

  # Cycle 1 runs at the flight's first speed, 4: 32 strips of 8 rows and 6 tiles, each frame
  # "FRAME" and a line end before 320 x 240 luma and two 160 x 120 chroma planes.
  "$render" --replay "$flight" --window 320x240 --from-cycle 1 --to-cycle 1 --y4m "$zs_run/one.y4m" --quiet
  local header
  header=$(head -n1 "$zs_run/one.y4m")
  check "a cycle at speed 4 is 38 frames of 320 x 240" \
    test "$(echo "$header" | cut -d' ' -f1-3) $(($(stat -c %s "$zs_run/one.y4m") - ${#header} - 1))" = \
         "YUV4MPEG2 W320 H240 $((38 * (6 + 320 * 240 + 2 * 160 * 120)))"

  "$render" --replay "$flight" --window 1280x720 --from-cycle "$pause_cycle" --to-cycle "$pause_cycle" \
    --frames-dir "$zs_run/large" --quiet
  check "a larger replay has the same pictures (status $?)" test $? = 0
  check "and as many frames, of 1280 x 720" \
    test "$(frames_in "$zs_run/large") $(identify -format '%wx%h' "$(frame_file "$zs_run/large" 0)")" = \
         "$(frames_in "$zs_run/cut") 1280x720"

  # One digit changed: the replay stops at the cycle whose picture it changes.
  local case copy want status
  while IFS='|' read -r case want program; do
    copy=$zs_run/changed-$case.txt
    changed_flight "$copy" "$program"
    "$render" --replay "$copy" --y4m /dev/null --quiet 2>"$copy.err"
    status=$?
    check "$case: status 1 and the cycle named (got $status: $(cat "$copy.err"))" \
      test "$status" = 1 -a "$(cat "$copy.err")" = "zoomscape-render: $copy: $want: picture differs from the recording"
  done <<'EOF'
hash|cycle 9 of segment 1|$1 == "cycle" && $2 == 9 { $7 = substr($7, 1, 15) (substr($7, 16) == "0" ? "1" : "0") } { print }
focus|cycle 7 of segment 1|$1 == "cycle" && $2 == 7 { $4 = $4 + ($4 % 10 == 9 ? -1 : 1) } { print }
seed|cycle 0 of segment 1|$1 == "segment" { $3 = $3 + ($3 % 10 == 9 ? -1 : 1) } { print }
EOF
  changed_flight "$zs_run/version.txt" 'NR == 1 { $2 = 2 } { print }'
  "$render" --replay "$zs_run/version.txt" --y4m /dev/null --quiet 2>"$zs_run/version.err"
  status=$?
  check "a flight of another version is refused with status 2 (got $status: $(cat "$zs_run/version.err"))" \
    test "$status|$(cat "$zs_run/version.err")" = \
         "2|zoomscape-render: $zs_run/version.txt line 1: flight version 2 is not supported (this program reads version 1)"
}

# --- zoomscape --replay -----------------------------------------------------------------------

replayed_in_the_window() {
  fly "$flight" "$zs_run/first-pause.png"
  local again=$zs_run/again.txt
  zs_args="--no-guide --replay $flight --record $again"
  start_window
  # The pointer is away from the centre the whole time: it must not steer.
  at 600 60
  wait_cycles "$again" 8
  paused_shot "$zs_run/paused.png"
  zs_wait_output 60 grep -F 'replay: end of the flight' "$zs_run/stdout.txt" >/dev/null ||
    fail "no end of the flight on the console"
  quit_by_escape
  local recorded
  recorded=$(cycles_in "$flight")
  check "the replay in the window flies the recorded cycles again: focus and picture" \
    test "$(grep '^cycle ' "$again" | head -n "$recorded")" = "$(grep '^cycle ' "$flight")"
  check "no picture differs" test -z "$(grep -F differs "$zs_run/stdout.txt")"
  paused_frame "$again"
  "$render" --replay "$flight" --from-cycle "$pause_cycle" --to-cycle "$pause_cycle" \
    --frames-dir "$zs_run/cut" --quiet || fail "the paused cycle does not replay"
  local shown
  if [ "$pause_frame" -ge 0 ]; then shown=$(frame_file "$zs_run/cut" "$pause_frame"); else shown=$(frame_file "$zs_run/cut" -1); fi
  check "the window replay's paused frame is the rendered one, pixel for pixel" same_pixels "$zs_run/paused.png" "$shown"

  # A changed hash: a console line, and the window goes on.
  changed_flight "$zs_run/changed.txt" '$1 == "cycle" && $2 == 5 { $7 = substr($7, 1, 15) (substr($7, 16) == "0" ? "1" : "0") } { print }'
  zs_args="--no-guide --replay $zs_run/changed.txt"
  start_window
  check "a changed picture is named on the console" \
    zs_wait_output 60 grep -F 'replay: cycle 5 of segment 1: picture differs from the recording; the pointer steers from here' "$zs_run/stdout.txt"
  check "and the window goes on" zs_alive
  quit_by_escape

  # A speed key takes the controls from the flight (flown at 4 until cycle 9).
  zs_args="--no-guide --replay $flight --record $zs_run/taken.txt"
  start_window
  wait_cycles "$zs_run/taken.txt" 2
  xdotool key --window "$window" Down
  check "the speed key ends the replay" \
    zs_wait_output 20 grep -F 'replay: ended by a change of speed, steering or filter; the pointer steers from here' "$zs_run/stdout.txt"
  quit_by_escape

  # Flights the window cannot play end the run before any window opens.
  local case contents want line status
  while IFS='|' read -r case contents want; do
    [ -n "$contents" ] && printf '%b' "$contents" >"$zs_run/$case.txt"
    line=$(cd "$zs_run" && "$zs_program" --no-guide --replay "$case.txt" 2>&1 >/dev/null)
    status=$?
    check "$case: status 2 and one line (got $status: $line)" test "$status|$line" = "2|zoomscape: $want"
  done <<'EOF'
missing||cannot read missing.txt: No such file or directory
other-size|zoomscape-flight 1\nprogram zoomscape 2.0b\nsegment seed 1 picture 900x600 window 640x480 speed 2 steer linear filter nearest grown 0\nend\n|other-size.txt: segment 1 has a 900x600 picture, which the window does not show (zoomscape-render --replay draws it)
version|zoomscape-flight 9\n|version.txt line 1: flight version 9 is not supported (this program reads version 1)
EOF
}

case $scenario in
  render) replayed_by_the_renderer ;;
  window) replayed_in_the_window ;;
  *) die "no scenario $scenario" ;;
esac
report
[ "$failures" -eq 0 ]
