#!/usr/bin/env bash
# Flights recorded by the real zoomscape on a private Xvfb with openbox (see
# platform/tests/with_xvfb.sh), driven with xdotool in a fresh folder, then read back as a
# replay reads them, with every picture made again without a window:
#   record.sh <zoomscape binary> <flight_summary binary> <scenario> [stalled_fs library]
# Scenarios: session (keys, menu, pause, resize, a rebuild, a clean end), kill (SIGKILL in
# mid-flight of the autopilot), unwritable (a flight file that cannot be made), failed-start
# (runs that cannot start leave the file alone), fifo-no-reader and fifo-stalled (a pipe
# nobody reads, and one whose reader stops reading); and, with the flight file's file system
# stalled by the preloaded library (stalled_fs.c), open-stalled (the run ended by SIGTERM
# while it still is), open-late (it comes back: the flight is whole) and open-late-fails (it
# comes back refusing the file: one line, and the run goes on).
set -u
here=$(cd "$(dirname "$0")" && pwd)
zs_program=$1
summary_tool=$2
scenario=$3
stall_library=${4:-}
. "$here/../faults/drive.sh"

zs_make_run "record-$scenario"
flight=$zs_run/flight.txt

die() { fail "$*"; finish_report; exit 1; }
finish_report() {
  [ "$failures" -eq 0 ] && { echo "all checks passed"; return; }
  echo "$failures check(s) failed; the flight, stdout and stderr of the program:"
  head -n 40 "$flight" 2>/dev/null
  cat "$zs_run/stdout.txt" "$zs_run/stderr.txt" 2>/dev/null | cut -c1-300 | tail -n 40
}

# Cycle lines written so far in the last segment.
cycles() {
  [ -e "$flight" ] || { echo 0; return; }
  awk '/^segment /{n=0} /^cycle /{n++} END{print n+0}' "$flight" 2>/dev/null
}
wait_cycles() {  # wait_cycles <count> [seconds]: until the last segment has that many
  for _ in $(seq $((${2:-60} * 10))); do
    [ "$(cycles)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

summarise() { "$summary_tool" "$flight" >"$zs_run/summary.txt" 2>&1; summary_status=$?; }
# The events of one kind in a segment: "cycle frame a b" lines.
events() { awk -v s="$1" -v k="$2" '$1=="event" && $2==s && $5==k {print $3, $4, $6, $7}' "$zs_run/summary.txt"; }
in_range() { [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }

# An event of the kind and value at a cycle between the cycle lines counted before the
# action and after it.
check_event() {  # check_event <segment> <kind> <value> <cycles before> <cycles after>
  local line
  line=$(events "$1" "$2" | awk -v v="$3" '$3==v' | head -n1)
  if [ -z "$line" ]; then fail "no $2 $3 event in segment $1"; return; fi
  read -r c f _ _ <<<"$line"
  check "$2 $3 took effect at cycle $c frame $f, between cycles $4 and $5" in_range "$c" "$4" "$5"
}

# act <what> <pattern> <command...>: runs the command and waits for its record; $before and
# $after are the cycle lines counted before the command and once the record is there.
act() {
  local what=$1 pattern=$2; shift 2
  before=$(cycles)
  "$@" || die "$what: the command failed"
  for _ in $(seq 200); do
    grep -q "$pattern" "$flight" && { after=$(cycles); return 0; }
    sleep 0.1
  done
  die "$what: no record $pattern"
}

start() {
  zs_args="--no-guide --record flight.txt --seed 1734973200 --sync none --speed 2 $*"
  zs_start
  window=$(zs_wait_output 30 zs_main_window) || die "no zoomscape window"
  sleep 0.5
  zs_geometry "$window"
}

shot() { import -window "$window" -colorspace gray -format '%#' info: 2>/dev/null; }
check_drawing() {  # check_drawing <what>: two looks at the window a second apart differ
  local first second
  first=$(shot); sleep 1; second=$(shot)
  check "$1" test -n "$first" -a "$first" != "$second"
}

# The run with every call naming flight.txt held until $zs_run/release exists; the window
# must come up and draw all the same.
start_stalled() {  # start_stalled [environment assignments...]
  [ -n "$stall_library" ] || die "no stalled_fs library given"
  zs_args="--no-guide --record flight.txt --seed 1734973200 --sync none --speed 2"
  zs_start LD_PRELOAD="$stall_library" ZS_STALL_NAME=flight.txt ZS_STALL_HELD="$zs_run/held" \
    ZS_STALL_RELEASE="$zs_run/release" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$@"
  window=$(zs_wait_output 30 zs_main_window) || die "no zoomscape window while the file system is stalled"
  check "the flight file's call is held, by a thread other than the main one" \
    test "$(cat "$zs_run/held" 2>/dev/null)" = thread
  sleep 0.5
  check_drawing "the zoom draws while the flight file's file system is stalled"
}

# After a key the window takes, SIGTERM ends the run with its status within 5 s, whatever
# the flight file is doing (<while what>).
term_ends_at_once() {
  local start_ms ms
  xdotool key --window "$window" Up
  zs_alive || die "the program ended"
  start_ms=$(date +%s%N)
  kill -TERM "$zs_pid"
  zs_finish 15
  ms=$((($(date +%s%N) - start_ms) / 1000000))
  check "SIGTERM ends the run at once, $1 (status $zs_status after $ms ms)" \
    test "$zs_status" = 143 -a "$ms" -lt 5000
}

# The flight's writer thread takes none of the requests to end (SIGHUP, SIGINT, SIGTERM),
# which a thread stuck in a stalled file system could not act on.
writer_blocks_end_signals() {
  local task mask
  for task in /proc/"$zs_pid"/task/*; do
    [ "$(cat "$task/comm" 2>/dev/null)" = flight-writer ] || continue
    mask=$(awk '/^SigBlk:/{print $2}' "$task/status")
    [ $((0x$mask & 0x4003)) = $((0x4003)) ]
    return
  done
  return 1
}

case $scenario in
session)
  start
  wait_cycles 4 || die "no cycles recorded"
  # The zoom follows the pointer after its first cycles at the centre; small moves keep
  # the start picture's speck in view, so that the pictures checked are not empty.
  xdotool mousemove $((zs_ox + 322)) $((zs_oy + 238))
  wait_cycles 6
  xdotool mousemove $((zs_ox + 318)) $((zs_oy + 243))
  act Up '^change [0-9]* [0-9]* speed 3$' xdotool key Up
  up_before=$before up_after=$after
  wait_cycles $((after + 1))
  act Down '^change [0-9]* [0-9]* speed 2$' xdotool key Down
  down_before=$before down_after=$after
  act "the filter menu" '^change [0-9]* [0-9]* filter linear$' zs_menu_command "display/filter/linear"
  filter_before=$before filter_after=$after
  act "the steer menu" '^change [0-9]* [0-9]* steer curved$' zs_menu_command "steer/curved"
  steer_before=$before steer_after=$after
  act p '^pause ' xdotool key p
  paused_at=$(cycles); sleep 1
  check "no cycle while paused" test "$(cycles)" = "$paused_at"
  act p '^resume ' xdotool key p
  act "a resize" '^change [0-9]* [0-9]* window 700x500$' xdotool windowsize "$window" 700 500
  size_before=$before size_after=$after
  wait_cycles $((after + 2))
  # Medium detail: the engine is built again.
  act "the detail menu" '^segment .* picture 1024x768 ' zs_menu_command "display/detail/medium"
  wait_cycles 2
  zs_escape_and_finish
  check "Escape ends the run with status 0 (got $zs_status)" test "$zs_status" = 0
  summarise
  check "the flight reads back and every picture is the recorded one" test "$summary_status" = 0
  check "the flight is closed with end" grep -qx "ended 1" "$zs_run/summary.txt"
  check "two segments, one per build" grep -qx "segments 2" "$zs_run/summary.txt"
  check "the first segment: the seed, the picture, the window, speed 2 as started" \
    grep -q "^segment 0 seed 1734973200 picture 768x512 window 640x480 grown 0 cycles" "$zs_run/summary.txt"
  check "the second segment: the medium picture in the resized window" \
    grep -q "^segment 1 seed [0-9]* picture 1024x768 window 700x500 grown 0 cycles" "$zs_run/summary.txt"
  check "the first segment starts at speed 2" grep -q "speed 2 steer linear filter nearest grown 0" "$flight"
  check "the second segment starts with the settings then in force" \
    grep -q "picture 1024x768 window 700x500 speed 2 steer curved filter linear grown 0" "$flight"
  check_event 0 speed 3 "$up_before" "$up_after"
  check_event 0 speed 2 "$down_before" "$down_after"
  check_event 0 filter 2 "$filter_before" "$filter_after"
  check_event 0 steer 2 "$steer_before" "$steer_after"
  check_event 0 window 700 "$size_before" "$size_after"
  check "the resized window is 700x500" test "$(events 0 window | awk '{print $3 "x" $4}')" = 700x500
  check "the pause and the resume at the same cycle" \
    test "$(events 0 pause | awk '{print $1}')" = "$(events 0 resume | awk '{print $1}')"
  check "the pause at the cycle it stopped at" test "$(events 0 pause | awk '{print $1}')" = "$paused_at"
  check "no other change was recorded" \
    test "$(grep -c '^event 0 ' "$zs_run/summary.txt")" = 7
  check "the pointer steered: the focus left the centre" \
    grep -qv "^cycle [0-9]* focus 192 128 " <(grep '^cycle' "$flight")
  ;;
kill)
  # The autopilot's run opens on a start grown unseen, which the flight must say.
  start --autopilot
  wait_cycles 8 || die "no cycles recorded"
  kill -9 "$zs_pid"
  zs_finish 10
  summarise
  check "the killed run's flight reads back with every picture the recorded one" \
    test "$summary_status" = 0
  check "no end mark" grep -qx "ended 0" "$zs_run/summary.txt"
  check "no record cut short" grep -qx "cut 0" "$zs_run/summary.txt"
  written=$(grep -c '^cycle ' "$flight")
  check "every cycle line written is read ($written)" \
    grep -q "^segment 0 .* cycles $written hashes same" "$zs_run/summary.txt"
  check "at least the 8 cycles waited for" test "$written" -ge 8
  check "the start grown by 6 cycles" grep -q "^segment 0 .* grown 6 cycles" "$zs_run/summary.txt"
  ;;
unwritable)
  echo "the log before" >"$zs_run/zoomscape.log"
  zs_args="--no-guide --record missing/flight.txt"
  zs_start
  zs_finish 20
  check "exit status 1 (got $zs_status)" test "$zs_status" = 1
  check "one line on standard error naming the file and the reason" \
    test "$(cat "$zs_run/stderr.txt")" = \
    "zoomscape: flight file missing/flight.txt cannot be opened: No such file or directory"
  check "no window was opened" test -z "$(zs_main_window)"
  check "the log was left as it was" test "$(cat "$zs_run/zoomscape.log")" = "the log before"
  check "nothing on standard output" test ! -s "$zs_run/stdout.txt"
  ;;
failed-start)
  # Runs that cannot start (no display): a flight file that was there keeps what it held,
  # and none is left behind where there was none.
  printf 'a flight of an earlier run\n' >"$flight"
  zs_args="--no-guide --record flight.txt"
  zs_start -u DISPLAY -u WAYLAND_DISPLAY
  zs_finish 20
  check "no display: exit status 1 (got $zs_status)" test "$zs_status" = 1
  check "the flight file that was there is left as it was" \
    test "$(cat "$flight")" = "a flight of an earlier run"
  zs_args="--no-guide --record new.flight"
  zs_start -u DISPLAY -u WAYLAND_DISPLAY
  zs_finish 20
  check "no display, a new name: exit status 1 (got $zs_status)" test "$zs_status" = 1
  check "no flight file is left" test ! -e "$zs_run/new.flight"
  ;;
fifo-no-reader)
  # A pipe nobody reads would hold the program in its open for ever: refused at once.
  mkfifo "$flight"
  zs_args="--no-guide --record flight.txt"
  zs_start
  zs_finish 10
  check "refused at once with exit status 1 (got $zs_status)" test "$zs_status" = 1
  check "one line on standard error says why" test "$(cat "$zs_run/stderr.txt")" = \
    "zoomscape: flight file flight.txt cannot be opened: no program reads the pipe"
  check "no window was opened" test -z "$(zs_main_window)"
  ;;
fifo-stalled)
  # A reader that takes the first lines and then reads no more, with the pipe's buffer at
  # its smallest (one page), so that a few hundred records fill it.
  mkfifo "$flight"
  python3 -c '
import fcntl, os, select, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ
open(sys.argv[2] + ".open", "w").close()
select.select([fd], [], [])
os.read(fd, 64)
open(sys.argv[2], "w").close()
time.sleep(600)' "$flight" "$zs_run/reader.ready" &
  reader=$!
  trap 'kill $reader 2>/dev/null; zs_end_run' EXIT
  zs_wait_output 10 ls "$zs_run/reader.ready.open" >/dev/null || die "the reader did not open the pipe"
  zs_args="--no-guide --record flight.txt --sync none --speed 4"
  zs_start
  window=$(zs_wait_output 30 zs_main_window) || die "no zoomscape window"
  zs_wait_output 10 ls "$zs_run/reader.ready" >/dev/null || die "the reader got nothing"
  sleep 0.5
  # Every pause and every resume is a record: far more than the pipe holds.
  xdotool key --window "$window" --delay 4 --repeat 600 p
  sleep 1
  check_drawing "the zoom goes on while the pipe takes nothing"
  term_ends_at_once "the writer stuck"
  check "the loss is reported" \
    grep -qE '^flight file flight.txt: [0-9]+ records not written, the file took them too slowly; the flight ends before them $' "$zs_run/stdout.txt"
  kill "$reader" 2>/dev/null
  wait "$reader" 2>/dev/null
  ;;
open-stalled)
  start_stalled
  term_ends_at_once "the file system still stalled"
  check "the records the stalled file did not take are reported, once" test "$(grep -cE \
    '^flight file flight.txt was still being opened when the run ended: [0-9]+ records not written $' \
    "$zs_run/stdout.txt")" = 1
  check "no other word of the flight file" test "$(grep -c 'flight file' "$zs_run/stdout.txt")" = 1
  check "nothing was made of the file" test ! -e "$flight"
  ;;
open-late)
  start_stalled
  # Taken while the file is away, the key's record waits for it.
  xdotool key --window "$window" Up
  sleep 1
  touch "$zs_run/release"
  wait_cycles 3 || die "no cycles recorded once the file system answered"
  check "the flight's writer takes no request to end" writer_blocks_end_signals
  zs_escape_and_finish
  check "Escape ends the run with status 0 (got $zs_status)" test "$zs_status" = 0
  summarise
  check "the flight reads back and every picture is the recorded one" test "$summary_status" = 0
  check "the flight is closed with end" grep -qx "ended 1" "$zs_run/summary.txt"
  check "the segment recorded before the file was open is there, at speed 2" \
    grep -q "^segment seed 1734973200 picture 768x512 window 640x480 speed 2 " "$flight"
  check "the key pressed while the file was away is recorded" test -n "$(events 0 speed | awk '$3==3')"
  check "no word of the flight file" test "$(grep -c 'flight file' "$zs_run/stdout.txt")" = 0
  ;;
open-late-fails)
  # The server comes back and refuses the file.
  start_stalled ZS_STALL_ERRNO=13
  touch "$zs_run/release"
  refused="flight file flight.txt cannot be opened: Permission denied "
  zs_wait_output 20 grep -xF "$refused" "$zs_run/stdout.txt" >/dev/null ||
    fail "the refusal is not told on the console"
  check_drawing "the zoom goes on without its flight"
  zs_alive || die "the program ended"
  zs_escape_and_finish
  check "Escape ends the run with status 0 (got $zs_status)" test "$zs_status" = 0
  check "the refusal is the console's one word of the flight file" \
    test "$(grep -c 'flight file' "$zs_run/stdout.txt")" = 1
  check "the log tells it once" test "$(grep -cxF "$refused" "$zs_run/zoomscape.log")" = 1
  check "nothing on standard error" test ! -s "$zs_run/stderr.txt"
  check "no flight file" test ! -e "$flight"
  ;;
*)
  die "unknown scenario $scenario"
  ;;
esac
finish_report
[ "$failures" -eq 0 ]
