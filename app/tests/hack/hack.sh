#!/usr/bin/env bash
# Zoomscape as a screen-saver hack on a private X server (platform/tests/with_xvfb.sh):
#   hack.sh <zoomscape> <host_window> window-id   drawn into a window this test makes
#   hack.sh <zoomscape> <host_window> root        -root without XSCREENSAVER_WINDOW
#   hack.sh <zoomscape> <host_window> window-gone  the window destroyed while the hack starts
#   hack.sh <zoomscape> <host_window> root-ended-at-start  SIGTERM while a -root hack starts
#   hack.sh <zoomscape> <host_window> window-unanswered <gone_geometry library>
#                                   the driver's look at the window's size fails
#   hack.sh <zoomscape> <host_window> window-gone-in-making <gone_geometry> <gone_at_start>
#                                   the window destroyed as the program makes its context
# ZS_HACK_ROUNDS sets the rounds of window-gone and root-ended-at-start (16), and of
# window-gone-in-making at each of its moments (2).
# It draws a zoom that is neither black nor flat and changes, leaves the window as it
# found it (size, place, mapped), follows its size, acts on no key, writes no file, ends
# within a second of SIGTERM (zs_end_bound_ms) with status 0 and nothing left, and ends
# quietly when the window goes.
set -u
program=$1
host_program=$2
scenario=$3
gone_library=${4:-}
at_start_library=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../faults/drive.sh
. "$here/../faults/drive.sh"
failures=0
run=$(mktemp -d "${TMPDIR:-/tmp}/zs-hack.XXXXXX")
notes=$(mktemp -d "${TMPDIR:-/tmp}/zs-hack-notes.XXXXXX")
host_pid=""
cleanup() {
  zs_kill
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  rm -rf "$run" "$notes"
}
trap cleanup EXIT
cd "$run" || exit 1

# The grey spread of a window's picture (0..255) and a digest of its pixels.
grey_spread() { import -window "$1" -colorspace gray -format '%[fx:round(standard_deviation*255)]' info: 2>/dev/null; }
digest() { import -window "$1" rgb:- 2>/dev/null | md5sum | cut -c1-32; }
geometry() { xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} /Map State/{m=$NF} END{print x","y" "w"x"h" "m}'; }
windows_now() { xwininfo -root -tree 2>/dev/null | grep -c '^ *0x'; }

start_hack() {  # start_hack <arguments...>: the program in the background, in $run
  "$program" "$@" >"$run/out.txt" 2>"$run/err.txt" &
  zs_pid=$!
}

# Waits up to $1 seconds for a picture with some spread on window $2; prints the spread.
wait_for_zoom() {
  local spread=0
  for _ in $(seq $(($1 * 2))); do
    spread=$(grey_spread "$2")
    [ "${spread:-0}" -ge 12 ] && break
    sleep 0.5
  done
  echo "${spread:-0}"
}

# After zs_finish: an abort of the leak checker's own (see zs_forgive_leak_checker) is not
# the program's; its status and its lines on standard error are taken off.
forgive_leak_checker() {
  if zs_forgive_leak_checker "$run/err.txt"; then
    sed -i -E '/^Tracer caught signal|^==[0-9]+==/d' "$run/err.txt"
  fi
}

ends_on_sigterm() {  # after SIGTERM: ends within a second, status 0, nothing left
  local pid=$zs_pid start end ms bound
  bound=$(zs_end_bound_ms "$program")
  start=$(date +%s%N)
  kill -TERM "$pid"
  for _ in $(seq $((bound / 20 + 50))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
  end=$(date +%s%N)
  ms=$(((end - start) / 1000000))
  echo "ended ${ms} ms after SIGTERM"
  check "ends within ${bound} ms of SIGTERM (${ms} ms)" test "$ms" -lt "$bound"
  zs_finish 10
  forgive_leak_checker
  check "exit status 0 after SIGTERM (got $zs_status)" test "$zs_status" = 0
  check "no process of the program left" bash -c "! pgrep -P $pid >/dev/null && ! kill -0 $pid 2>/dev/null"
}

no_files_and_quiet() {
  check "no file written in the folder it ran in ($(ls -A "$run" | grep -vx -e out.txt -e err.txt | tr '\n' ' '))" \
    test -z "$(ls -A "$run" | grep -vx -e out.txt -e err.txt)"
  check "no X error on standard error" bash -c "! grep -qi 'X error' '$run/err.txt'"
  # A hack writes only errors, to standard error: the screen saver keeps both outputs in its
  # error log, at every activation.
  check "nothing on standard output ($(head -c 200 "$run/out.txt"))" test ! -s "$run/out.txt"
  check "nothing on standard error ($(head -c 200 "$run/err.txt"))" test ! -s "$run/err.txt"
}

case $scenario in
  window-id)
    coproc HOST { "$host_program" 400 300; }
    host_pid=$HOST_PID
    read -r id <&"${HOST[0]}"
    before=$(geometry "$id")
    windows_before=$(windows_now)
    xdotool mousemove 3 3
    start_hack -window-id "$id" -seed 11 -speed 3
    spread=$(wait_for_zoom 20 "$id")
    check "the window shows the zoom within 20 s (grey spread $spread)" test "$spread" -ge 12
    # The hack steers by itself: the first cycles do not take the pointer to the centre.
    pointer_now=$(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
    check "the pointer is left where it was (at $pointer_now)" test "$pointer_now" = "3 3"
    first=$(digest "$id"); sleep 1; second=$(digest "$id")
    check "the picture changes" test "$first" != "$second"
    check "the window keeps its place, size and mapping ($(geometry "$id"), was $before)" test "$(geometry "$id")" = "$before"
    check "no window of its own ($(windows_now) windows, $windows_before before)" test "$(windows_now)" = "$windows_before"
    xdotool key --window "$id" Escape space F11 2>/dev/null
    xdotool mousemove --window "$id" 10 10 click 3 2>/dev/null
    sleep 1
    check "keys and clicks end or change nothing" zs_alive
    check "no menu or box opened ($(windows_now) windows)" test "$(windows_now)" = "$windows_before"
    # Larger, and 4:3 like the window before, so that the plane (1.1 times as tall as the
    # window, in the picture's proportions) covers all of it wherever the zoom drifts.
    echo "size 560 420" >&"${HOST[1]}"; read -r _ <&"${HOST[0]}"
    sleep 1.5
    check "after the owner resized it, the window is the owner's size ($(geometry "$id"))" \
      test "$(geometry "$id" | cut -d' ' -f2)" = 560x420
    # The picture follows the size: what lies beyond the old 400x300 shows it too.
    spread_of() { import -window "$id" -crop "$1" -colorspace gray -format '%[fx:round(standard_deviation*255)]' info: 2>/dev/null; }
    right=$(spread_of 140x420+420+0)
    bottom=$(spread_of 560x100+0+320)
    check "the zoom fills the resized window (grey spread right ${right:-none}, below ${bottom:-none})" \
      test "${right:-0}" -ge 6 -a "${bottom:-0}" -ge 6
    ends_on_sigterm
    check "the window is still there after the end ($(geometry "$id"))" test -n "$(xwininfo -id "$id" 2>/dev/null)"
    no_files_and_quiet

    # A window that is not there: one line saying so, status 1, no X error.
    "$program" --window-id 0x7654321 >"$run/out.txt" 2>"$run/err.txt"
    status=$?
    check "no such window: status 1 (got $status)" test "$status" = 1
    check "no such window: one line on standard error ($(head -c 200 "$run/err.txt"))" \
      test "$(cat "$run/err.txt")" = "zoomscape: GLwindow::Hosted() error GENERIC: the window to draw into is not there"

    # The window going away ends the run quietly.
    start_hack --window-id="$id"
    sleep 2
    echo destroy >&"${HOST[1]}"; read -r _ <&"${HOST[0]}"
    zs_finish 5
    forgive_leak_checker
    check "the window gone, the run ends with status 0 (got $zs_status)" test "$zs_status" = 0
    no_files_and_quiet
    ;;
  root)
    unset XSCREENSAVER_WINDOW
    root=$(xwininfo -root | awk '/Window id:/{print $4}')
    start_hack -root -seed 5
    spread=$(wait_for_zoom 20 root)
    check "the screen shows the zoom within 20 s (grey spread $spread)" test "$spread" -ge 12
    first=$(digest root); sleep 1; second=$(digest root)
    check "the picture changes" test "$first" != "$second"
    ends_on_sigterm
    no_files_and_quiet

    # Started by a screen saver that has no display to lend: the reason, once, and status 1.
    env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$program" -root >"$run/out.txt" 2>"$run/err.txt"
    status=$?
    check "no display: status 1 (got $status)" test "$status" = 1
    check "no display: nothing on standard output" test ! -s "$run/out.txt"
    check "no display: one line on standard error ($(head -c 200 "$run/err.txt"))" \
      test "$(cat "$run/err.txt")" = "no display: SDL video could not start (DISPLAY is not set)"
    ;;
  window-gone)
    # The window destroyed at moments across the start: before the program looks at it,
    # while it makes its window and context on it, and once it draws (a frame presented
    # into a window gone crashed Mesa's software path). Never a box, never a
    # hang: status 0 and no line, or, destroyed before the program could see it, the one
    # line of a window that is not there and status 1.
    rounds=${ZS_HACK_ROUNDS:-16}
    delays=(0.03 0.07 0.1 0.12 0.14 0.17 0.2 0.3 0.6 1.0 2.0)
    quiet=0 not_there=0
    for round in $(seq "$rounds"); do
      delay=${delays[$(((round - 1) % ${#delays[@]}))]}
      coproc HOST { "$host_program" 320 240; }
      host_pid=$HOST_PID
      read -r id <&"${HOST[0]}"
      start_hack -window-id "$id" -seed "$round"
      sleep "$delay"
      echo destroy >&"${HOST[1]}"
      read -r _ <&"${HOST[0]}"
      zs_finish 10
      forgive_leak_checker
      boxes=$(xwininfo -root -tree 2>/dev/null | grep -cE '"(GLwindow|zoomscape|zoomscape error|Zoomscape Error)"')
      eval "exec ${HOST[1]}>&-"
      wait "$host_pid" 2>/dev/null
      host_pid=""
      what="round $round, destroyed after $delay s"
      if [ "$zs_status" = hung ]; then
        fail "$what: still running 10 s later ($boxes box(es) on the screen)"
        zs_kill
        continue
      fi
      [ "$boxes" -eq 0 ] || fail "$what: $boxes message box(es) shown"
      if [ "$zs_status" = 0 ] && [ ! -s "$run/err.txt" ]; then
        quiet=$((quiet + 1))
        [ -n "${ZS_HACK_VERBOSE:-}" ] && echo "$what: quiet, status 0"
      elif [ "$zs_status" = 1 ] && [ "$(cat "$run/err.txt")" = "zoomscape: GLwindow::Hosted() error GENERIC: the window to draw into is not there" ]; then
        not_there=$((not_there + 1))
      else
        fail "$what: status $zs_status, standard error: $(head -c 300 "$run/err.txt")"
      fi
    done
    echo "$rounds rounds: $quiet ended quietly with status 0, $not_there found no window"
    # A slow start (a sanitizer build, a loaded machine) finds no window more often.
    check "some rounds saw the window before it went ($quiet of $rounds)" test "$quiet" -ge 1
    check "no file written in the folder it ran in ($(ls -A "$run" | grep -vx -e out.txt -e err.txt | tr '\n' ' '))" \
      test -z "$(ls -A "$run" | grep -vx -e out.txt -e err.txt)"
    ;;
  window-unanswered)
    # The window goes between the program's look at its owner and the frame: the OpenGL
    # driver's request for its size fails, and the driver used what its stack held as the
    # size, sent requests X refused and now and then crashed. A size not answered is none.
    coproc HOST { "$host_program" 320 240; }
    host_pid=$HOST_PID
    read -r id <&"${HOST[0]}"
    LD_PRELOAD="$gone_library" ZS_GONE_WINDOW="$id" ZS_GONE_AFTER=5 \
      ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
      "$program" -window-id "$id" -seed 3 >"$run/out.txt" 2>"$run/err.txt" &
    zs_pid=$!
    sleep 3
    check "still running 3 s after the size went unanswered" zs_alive
    ends_on_sigterm
    no_files_and_quiet
    ;;
  window-gone-in-making)
    # The screen saver destroys the window just as the program has made its record of it,
    # and just as the program asks for an OpenGL context on it; the preloaded stand-in
    # (gone_at_start.c) waits until the server has served the destroy, and leaves an
    # unreadable address on the stack. SDL asks X for the window's attributes before it
    # makes the context and uses the visual they name even when the request failed: of a
    # window destroyed in between it took its stack for the visual and crashed (status 139;
    # every round with the stand-in's stack, now and then without). Each round: status 0,
    # nothing said, no box, no hang, and the window really gone.
    rounds=${ZS_HACK_ROUNDS:-2}
    quiet=0
    for moment in window context; do
      for round in $(seq "$rounds"); do
        coproc HOST { "$host_program" 320 240; }
        host_pid=$HOST_PID
        read -r id <&"${HOST[0]}"
        note="$notes/$moment.$round"
        LD_PRELOAD="$at_start_library" ZS_GONE_WINDOW="$id" ZS_GONE_AT="$moment" ZS_GONE_NOTE="$note" \
          ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
          "$program" -window-id "$id" -seed "$round" >"$run/out.txt" 2>"$run/err.txt" &
        zs_pid=$!
        zs_finish 10
        forgive_leak_checker
        what="destroyed at the $moment, round $round"
        [ "$zs_status" = hung ] && { fail "$what: still running 10 s later"; zs_kill; }
        boxes=$(xwininfo -root -tree 2>/dev/null | grep -cE '"(GLwindow|zoomscape|zoomscape error|Zoomscape Error)"')
        [ "$boxes" -eq 0 ] || fail "$what: $boxes message box(es) shown"
        grep -qE "^(destroyed before|destroy waiting at) the $moment\$" "$note" 2>/dev/null ||
          fail "$what: the stand-in did not destroy the window then ($(head -c 200 "$note" 2>/dev/null))"
        xwininfo -id "$id" >/dev/null 2>&1 && fail "$what: the window is still there"
        if [ "$zs_status" = 0 ] && [ ! -s "$run/err.txt" ] && [ ! -s "$run/out.txt" ]; then
          quiet=$((quiet + 1))
        elif [ "$zs_status" != hung ]; then
          fail "$what: status $zs_status, standard error: $(head -c 300 "$run/err.txt")"
        fi
        eval "exec ${HOST[1]}>&-"
        wait "$host_pid" 2>/dev/null
        host_pid=""
      done
    done
    echo "$((2 * rounds)) rounds: $quiet ended quietly with status 0"
    check "no file written in the folder it ran in ($(ls -A "$run" | grep -vx -e out.txt -e err.txt | tr '\n' ' '))" \
      test -z "$(ls -A "$run" | grep -vx -e out.txt -e err.txt)"
    ;;
  root-ended-at-start)
    # The screen saver ends a hack it has only just started: status 0, nothing said. A
    # SIGTERM before the process has its handlers (in the first milliseconds) ends it by
    # the signal, as any process, and quietly too.
    unset XSCREENSAVER_WINDOW
    rounds=${ZS_HACK_ROUNDS:-16}
    delays=(0.03 0.05 0.08 0.12 0.2 0.3 0.5 0.8)
    handled=0
    for round in $(seq "$rounds"); do
      delay=${delays[$(((round - 1) % ${#delays[@]}))]}
      start_hack -root -seed "$round"
      sleep "$delay"
      kill -TERM "$zs_pid"
      zs_finish 10
      forgive_leak_checker
      what="round $round, SIGTERM after $delay s"
      [ "$zs_status" = hung ] && { fail "$what: still running 10 s later"; zs_kill; continue; }
      if [ -s "$run/err.txt" ] || { [ "$zs_status" != 0 ] && [ "$zs_status" != 143 ]; }; then
        fail "$what: status $zs_status, standard error: $(head -c 300 "$run/err.txt")"
      fi
      [ "$zs_status" = 0 ] && handled=$((handled + 1))
    done
    echo "$rounds rounds: $handled ended with status 0, $((rounds - handled)) by the signal before the program could take it"
    check "some hacks took the SIGTERM themselves ($handled of $rounds)" test "$handled" -ge 1
    [ "$failures" -eq 0 ] && pass "$rounds hacks ended by SIGTERM while they started, each quietly"
    no_files_and_quiet
    ;;
  *) echo "unknown scenario $scenario"; exit 2 ;;
esac
[ "$failures" -eq 0 ] && echo "all checks passed"
[ "$failures" -eq 0 ]
