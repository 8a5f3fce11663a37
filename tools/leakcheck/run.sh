#!/usr/bin/env bash
# Leak check of the real zoomscape: under valgrind memcheck, on a private Xvfb with openbox
# and extra display modes, a start, 20 rebuilds of the zoom through popup-menu commands
# (picture detail, window size, fullscreen size) and a quit through the menu.
#   tools/leakcheck/run.sh
# Environment: ZOOMSCAPE (the binary; default build/app/zoomscape), LEAKCHECK_KEEP (a folder
# that receives valgrind's report and the program's files).
# Fails unless valgrind finds 0 bytes definitely and 0 bytes indirectly lost once the
# libraries' own leaks (valgrind.supp, each entry naming its library) are left out, or if
# a rebuild did not happen.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ -z "${ZS_LEAK_INNER:-}" ]; then
  export ZS_LEAK_INNER=1 WITH_XVFB_WM=1 WITH_XVFB_MODES=1
  exec "$root/platform/tests/with_xvfb.sh" "$0" "$@"
fi

zs_program=${ZOOMSCAPE:-$root/build/app/zoomscape}
[ -x "$zs_program" ] || { echo "leakcheck: no program at $zs_program (set ZOOMSCAPE)" >&2; exit 2; }
zs_program=$(cd "$(dirname "$zs_program")" && pwd)/$(basename "$zs_program")
command -v valgrind >/dev/null || { echo "leakcheck: valgrind is not installed" >&2; exit 2; }
. "$root/app/tests/faults/drive.sh"

zs_run=$(mktemp -d "${TMPDIR:-/tmp}/zs-leak.XXXXXX")
finish() {
  zs_kill
  if [ -n "${LEAKCHECK_KEEP:-}" ]; then mkdir -p "$LEAKCHECK_KEEP" && cp -r "$zs_run"/. "$LEAKCHECK_KEEP"/; fi
  rm -rf "$zs_run"
}
trap finish EXIT
failures=0

# llvmpipe compiles its shaders into memory at run time: valgrind must watch that code.
zs_wrapper="valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect,possible
  --keep-debuginfo=yes --fullpath-after=$root/ --smc-check=all-non-file --num-callers=40 -v
  --suppressions=$here/valgrind.supp --log-file=$zs_run/valgrind.%p.txt"
# Drawn many times slower under valgrind: the menu needs longer to follow the pointer.
zs_open_wait=2 zs_hover_wait=1.2 zs_click_wait=2

# Detail, window and fullscreen sizes, each several times, back and forth.
rebuilds=(display/detail/medium "display/windowed/ 800 x 600 " display/detail/high
  "display/windowed/1024 x 768 " display/detail/low "display/windowed/ 640 x 480 "
  "display/fullscreen/ 800 x 600 " display/detail/medium "display/fullscreen/1024 x 768 "
  display/detail/high "display/fullscreen/ 640 x 480 " display/detail/low
  "display/windowed/ 640 x 480 " "display/windowed/ 800 x 600 " "display/windowed/1024 x 768 "
  display/detail/medium display/detail/high display/detail/low "display/windowed/ 640 x 480 "
  display/detail/low)
started=$SECONDS
zs_start
main_pid=$zs_pid
zs_close_box "Pix Zoomscape, the guide" 120 || { fail "no help box"; exit 1; }
zs_wait_output 120 zs_main_window >/dev/null || { fail "no window"; exit 1; }
sleep 5
n=0
for c in "${rebuilds[@]}"; do
  n=$((n + 1))
  zs_menu_command "$c" || fail "menu command $c could not be driven"
  sleep 4
  zs_alive || { fail "the program ended during rebuild $n"; break; }
done
zs_menu_command quit
zs_finish 120
if [ "$zs_status" = hung ]; then
  echo "quit from the menu not taken; Escape"
  xdotool key Escape
  zs_finish 120
fi
[ "$zs_status" = 0 ] || fail "the run ended with status $zs_status"
echo "run took $((SECONDS - started)) s"

# Every build of the zoom engine sets the OpenGL state up and says so on the console.
builds=$(grep -c -E '^(WGL_EXT_swap_control not supported|wglGetProcAddress\(\) failure) $' "$zs_run/stdout.txt")
echo "zoom engine built $builds times (1 at start + ${#rebuilds[@]} rebuilds expected)"
[ "$builds" -eq $((1 + ${#rebuilds[@]})) ] || fail "not every rebuild happened"

# The program's own report; the message boxes run in children of their own, reported apart.
main=$zs_run/valgrind.$main_pid.txt
[ -s "$main" ] || { fail "no valgrind report"; exit 1; }
summary_of() { grep -E "^==[0-9]+== +$2:" "$1" | tail -n1 | sed -E 's/^==[0-9]+== +//'; }
summary() { summary_of "$main" "$1"; }
echo "valgrind report: $main"
for kind in "definitely lost" "indirectly lost" "possibly lost" "still reachable" "suppressed"; do
  echo "  $(summary "$kind")"
done
for child in "$zs_run"/valgrind.*.txt; do
  [ "$child" = "$main" ] && continue
  echo "  child process (SDL's message box) $(basename "$child"): $(summary_of "$child" "definitely lost")"
done
echo "  used suppressions:"
grep -E '^--[0-9]+-- +used_suppression:' "$main" | sed -E 's/^--[0-9]+-- +used_suppression: +/    /'
# Possibly lost blocks are pointed into, not at (libraries that keep offsets into their
# own blocks); they do not fail the check, but those our own code allocated are counted:
# the first frame above the allocator that is not a library header says whose block it is.
own=$(awk '
  /are possibly lost in loss record/ {p = 1; decided = 0; next}
  p && /^==[0-9]+== $/ {p = 0; next}
  p && !decided && /^==[0-9]+== +by / {
    if ($0 ~ /\((app|diag|glwindow|image|platform|zoom|tools)\/[^ ]+:[0-9]+\)$/) {n++; decided = 1}
    else if ($0 !~ /\/usr\/include\//) decided = 1
  }
  END {print n + 0}' "$main")
echo "  possibly lost blocks allocated by the project's own code: $own"
definite=$(summary "definitely lost" | awk '{gsub(",", "", $3); print $3}')
indirect=$(summary "indirectly lost" | awk '{gsub(",", "", $3); print $3}')
[ "${definite:-x}" = 0 ] || fail "definitely lost: ${definite:-no summary}"
[ "${indirect:-x}" = 0 ] || fail "indirectly lost: ${indirect:-no summary}"
if [ "$failures" -ne 0 ]; then
  echo "losses left:"
  awk '/are (definitely|indirectly) lost in loss record/,/^==[0-9]+== $/' "$main" | cut -c1-200 | head -n 200
  echo "leak check FAILED"
  exit 1
fi
echo "leak check passed"
