#!/usr/bin/env bash
# The launcher's way of starting zoomscape: with --user-dirs the settings and the log go to
# the user's XDG folders, made for the user alone, and nothing lands in the folder it was
# started from. Run on an X server with a window manager (platform/tests/with_xvfb.sh).
#   user_dirs.sh <zoomscape binary>
set -u
here=$(cd "$(dirname "$0")" && pwd)
zs_program=$1
. "$here/../faults/drive.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/zs-user-dirs.XXXXXX")
failures=0
cleanup() {
  zs_kill
  if [ "$failures" -eq 0 ]; then rm -rf "$work"; else echo "kept $work for a look"; fi
}
trap cleanup EXIT

mode() { stat -c %a "$1" 2>/dev/null; }

run_from() {  # run_from <folder> <environment assignments...>: start, save, end by Escape
  local folder=$1; shift
  mkdir -p "$folder"
  (cd "$folder" && exec env "$@" "$zs_program" --user-dirs --no-guide --speed 3 \
     >"$work/stdout.txt" 2>>"$work/stderr.txt") &
  zs_pid=$!
  zs_wait_output 30 zs_main_window >/dev/null || { fail "no zoomscape window"; return; }
  sleep 1
  zs_menu_command "save settings"
  xdotool key Escape
  zs_finish 20
  check "the run ends with status 0 (got $zs_status)" test "$zs_status" = 0
  check "nothing in the folder it was started from: $(ls -A "$folder")" test -z "$(ls -A "$folder")"
}

check_files() {  # check_files <config folder> <state folder>
  check "the settings were saved to $1/zoomscape.config" grep -q '^Speed        3 $' "$1/zoomscape.config"
  check "the log is $2/zoomscape.log" bash -c "head -n1 '$2/zoomscape.log' | grep -q '^zoomscape 2.0b log, '"
  for folder in "$1" "$2"; do
    check "$folder was made with mode 700 (got $(mode "$folder"))" test "$(mode "$folder")" = 700
  done
}

# No XDG variables: the folders under the home folder, each missing one made private.
home=$work/home
mkdir -p "$home"
run_from "$work/start" -u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME="$home"
check_files "$home/.config/zoomscape" "$home/.local/state/zoomscape"
for folder in "$home/.config" "$home/.local" "$home/.local/state"; do
  check "$folder was made with mode 700 (got $(mode "$folder"))" test "$(mode "$folder")" = 700
done

# The XDG variables name the folders; the home folder stays untouched.
home2=$work/home2
mkdir -p "$home2"
run_from "$work/start2" HOME="$home2" XDG_CONFIG_HOME="$work/xdg-config" XDG_STATE_HOME="$work/xdg-state"
check_files "$work/xdg-config/zoomscape" "$work/xdg-state/zoomscape"
check "the home folder stays empty: $(ls -A "$home2")" test -z "$(ls -A "$home2")"

if ! [ "$failures" -eq 0 ]; then cut -c1-300 "$work/stderr.txt" | tail -n 20; fi
[ "$failures" -eq 0 ] && echo "all checks passed"
[ "$failures" -eq 0 ]
