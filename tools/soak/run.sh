#!/usr/bin/env bash
# Soak run: the real zoomscape under a private Xvfb with openbox for a given time, driven
# with random keys, cursor moves and every command of the popup menu, its resident memory
# sampled every 10 s.
#   tools/soak/run.sh [minutes]          (default 30)
# Environment: ZOOMSCAPE (the binary; default build/app/zoomscape), SOAK_SEED (random seed),
# SOAK_KEEP (a folder that receives the samples and the program's files).
# It fails when the program dies, when its log holds an error line, or when the memory
# grows by more than 2%. A picture of another size holds other buffers, so only like is
# compared with like: now and then the run goes back to a reference state (windowed
# 640 x 480, low detail) and holds it for a few samples, marked "ref"; figures.sh compares
# their level at the start, after the warm-up minute in which every menu command has run
# once, with their level at the end. The C library is asked to hand large freed blocks back to the system at once
# (fixed mmap and trim thresholds), so that the resident size follows what is really held.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ -z "${ZS_SOAK_INNER:-}" ]; then
  export ZS_SOAK_INNER=1 WITH_XVFB_WM=1 WITH_XVFB_MODES=1
  exec "$root/platform/tests/with_xvfb.sh" "$0" "$@"
fi

minutes=${1:-30}
zs_program=${ZOOMSCAPE:-$root/build/app/zoomscape}
[ -x "$zs_program" ] || { echo "soak: no program at $zs_program (set ZOOMSCAPE)" >&2; exit 2; }
zs_program=$(cd "$(dirname "$zs_program")" && pwd)/$(basename "$zs_program")
RANDOM=${SOAK_SEED:-$$}
# shellcheck source=../../app/tests/faults/drive.sh
. "$root/app/tests/faults/drive.sh"

zs_run=$(mktemp -d "${TMPDIR:-/tmp}/zs-soak.XXXXXX")
samples=$zs_run/samples.txt
state_file=$zs_run/state
sampler_pid=""
finish() {
  [ -n "$sampler_pid" ] && kill "$sampler_pid" 2>/dev/null
  zs_kill
  if [ -n "${SOAK_KEEP:-}" ]; then mkdir -p "$SOAK_KEEP" && cp -r "$zs_run"/. "$SOAK_KEEP"/; fi
  rm -rf "$zs_run"
}
trap finish EXIT

say() { echo "soak $(date -u +%H:%M:%S) $*"; }
failures=0
fail() { say "FAIL: $*"; failures=$((failures + 1)); }

# The display and detail in force, for the sampler: "w640 d0" and so on.
display=w640
detail=d0
set_state() { echo "$display $detail" >"$state_file"; }

sampler() {  # every 10 s: seconds since start, resident KiB, state
  local t0=$SECONDS rss
  while :; do
    rss=$(zs_rss_kib "$zs_pid")
    [ -n "$rss" ] || break
    echo "$((SECONDS - t0)) $rss $(cat "$state_file")" >>"$samples"
    sleep 10
  done
}

command_effect() {  # keeps the state and the window up to date after menu command $1
  local size
  size=$(echo "${1##*/}" | awk '{print $1}')  # " 800 x 600 " gives 800
  case $1 in
    "display/fullscreen/...") ;;
    display/windowed/*) display=w$size ;;
    display/fullscreen/*) display=f$size ;;
    display/detail/low) detail=d0 ;;
    display/detail/medium) detail=d1 ;;
    display/detail/high) detail=d2 ;;
  esac
  set_state
  case $1 in
    "display/fullscreen/...") ;;
    display/windowed/*|display/fullscreen/*|display/detail/*) sleep 1.5 ;;
    help...) # A click that missed the item shows no box: one more try tells it from a box
         # that never comes.
         if ! zs_close_box "Pix Zoomscape, the guide" 10; then
           say "no help box after the menu command; once more"
           misses=$((misses + 1))
           zs_menu_command help...
           zs_close_box "Pix Zoomscape, the guide" 20 || fail "help box from the menu not shown or not closed"
         fi ;;
    display/mimimize) sleep 1
        local w
        w=$(zs_main_window)
        [ -n "$w" ] && timeout 10 xdotool windowactivate --sync "$w" >/dev/null 2>&1
        sleep 1 ;;
  esac
}

run_command() {
  zs_menu_command "$1" || { fail "menu command $1 could not be driven"; return; }
  command_effect "$1"
  commands_run=$((commands_run + 1))
}

# Keys that leave the program running; "p" comes in pairs (below), so that most of the
# run has frames.
keys=(Up Down Up Down s a b z x P S space Return)
random_key() { xdotool key "${keys[RANDOM % ${#keys[@]}]}"; keys_sent=$((keys_sent + 1)); }

pause_steps() {  # pause_steps <command> (p key or the menu's pause): pause, single steps, go on
  local n
  if [ "$1" = key ]; then xdotool key p; else run_command move/pause; fi
  for n in $(seq $((RANDOM % 4 + 1))); do sleep 0.3; xdotool key s; done
  keys_sent=$((keys_sent + n + 1))
  sleep 0.5
  if [ "$1" = key ]; then xdotool key p; keys_sent=$((keys_sent + 1)); else run_command move/pause; fi
}

random_move() {
  local w
  w=$(zs_main_window)
  [ -n "$w" ] || return
  zs_geometry "$w"
  [ "${zs_width:-0}" -gt 20 ] || return
  xdotool mousemove $((zs_ox + 5 + RANDOM % (zs_width - 10))) $((zs_oy + 5 + RANDOM % (zs_height - 10)))
  moves=$((moves + 1))
}

back_to_reference() {
  run_command "display/windowed/ 640 x 480 "
  run_command display/detail/low
}

hold_reference() {  # back to the reference state, then a few marked samples in it
  back_to_reference
  sleep 5
  echo "ref" >"$state_file"
  for _ in $(seq 22); do zs_alive && random_move && sleep 1; done
  set_state
}

# Every command of the menu but "pause", which comes in pairs (pause_steps), and
# "quit", which ends the run.
all_commands=(move/slower move/faster steer/linear steer/curved sync/none sync/chrono sync/vblank
  "sync/clock/ 40 Hz" "sync/clock/ 60 Hz" "sync/clock/ 80 Hz" "sync/clock/100 Hz" "sync/clock/120 Hz"
  "display/windowed/ 640 x 480 " "display/windowed/ 800 x 600 " "display/windowed/1024 x 768 "
  "display/fullscreen/ 640 x 480 " "display/fullscreen/ 800 x 600 " "display/fullscreen/1024 x 768 "
  "display/fullscreen/..." display/detail/low display/detail/medium display/detail/high
  display/filter/nearest display/filter/linear display/mimimize help... "save settings")

set_state
zs_start MALLOC_MMAP_THRESHOLD_=131072 MALLOC_TRIM_THRESHOLD_=131072
zs_close_box "Pix Zoomscape, the guide" 30 || { fail "no help box at start"; exit 1; }
zs_wait_output 30 zs_main_window >/dev/null || { fail "no window"; exit 1; }
sampler &
sampler_pid=$!
say "started pid $zs_pid for $minutes minutes in $zs_run"

commands_run=0 keys_sent=0 moves=0 misses=0
start=$SECONDS
end=$((start + minutes * 60))

# Warm-up: every command once (shuffled), keys and moves between, at least a minute.
mapfile -t order < <(printf '%s\n' "${all_commands[@]}" | shuf --random-source=<(yes "$RANDOM"))
for c in "${order[@]}"; do
  zs_alive || break
  run_command "$c"
  random_key
  random_move
done
pause_steps key
pause_steps menu
while zs_alive && [ $((SECONDS - start)) -lt 60 ]; do random_move; random_key; sleep 1; done
warmup_end=$((SECONDS - start))
hold_reference
say "warm-up done after ${warmup_end}s: $commands_run commands"

# Random phase: one action about every second; a return to the reference state now and
# then, held for long enough to be sampled.
while zs_alive && [ "$SECONDS" -lt "$end" ]; do
  case $((RANDOM % 20)) in
    0|1) run_command "${all_commands[RANDOM % ${#all_commands[@]}]}" ;;
    2) hold_reference ;;
    3) pause_steps $([ $((RANDOM % 2)) = 0 ] && echo key || echo menu) ;;
    4|5|6|7|8) random_move ;;
    *) random_key ;;
  esac
  sleep 0.$((RANDOM % 9 + 1))
done

# The end: back to the reference state for a last sample, then quit through the menu.
zs_alive && hold_reference
alive_at_end=no
zs_alive && alive_at_end=yes
# A click can miss a menu row that is being drawn; a second try, and Escape after it, tell
# a missed click from a program that no longer answers.
quit_tries=0
status=hung
for how in menu menu key; do
  [ "$alive_at_end" = yes ] || break
  quit_tries=$((quit_tries + 1))
  if [ "$how" = menu ]; then run_command quit; else xdotool key Escape; fi
  zs_finish 20
  status=$zs_status
  [ "$status" = hung ] || break
done
[ "$quit_tries" -le 1 ] || say "quit took $quit_tries tries (the last by $how)"
if [ "$status" = hung ]; then
  import -window root "$zs_run/hung.png" 2>/dev/null
  xwininfo -root -tree >"$zs_run/windows.txt" 2>&1
fi

[ "$alive_at_end" = yes ] || fail "the program died during the run"
[ "$status" = 0 ] || fail "quit ended with status $status"
log=$zs_run/zoomscape.log
if [ -f "$log" ]; then
  errors=$(grep -n -E '\(\) error |failure' "$log")
  [ -z "$errors" ] || fail "error lines in the log: $errors"
else
  fail "no zoomscape.log"
fi
[ -s "$samples" ] || { fail "no memory samples"; exit 1; }

say "commands: $commands_run, keys: $keys_sent, moves: $moves, missed help clicks: $misses"
"$here/figures.sh" "$samples" || fail "memory grew by more than 2% in the reference state"

if [ "$failures" -ne 0 ]; then
  echo "stderr of the program:"; tail -n 20 "$zs_run/stderr.txt"
  say "soak FAILED ($failures)"
  exit 1
fi
say "soak passed"
