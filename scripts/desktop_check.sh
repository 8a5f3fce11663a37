#!/usr/bin/env bash
# Runs the test command as from a desktop session, on a stand-in desktop: an X server of
# its own with a window manager, named by DISPLAY as a user's desktop would be. Lists every
# window that appears on that desktop while the tests run; fails when one does or when the
# tests fail.
# Usage: scripts/desktop_check.sh [command...]   (default: scripts/test.sh, the whole suite)
#   e.g. scripts/desktop_check.sh ctest --test-dir build -j8
set -u
cd "$(dirname "$0")/.."
if [ -z "${ZS_DESKTOP_CHECK:-}" ]; then
  ZS_DESKTOP_CHECK=1 WITH_XVFB_WM=1 exec platform/tests/with_xvfb.sh "$0" "$@"
fi
# A desktop session picks no video driver for its programs, and the stand-in desktop's own
# settings are not the tests' business.
unset SDL_VIDEODRIVER WITH_XVFB_WM WITH_XVFB_MODES WITH_XVFB_SCREEN
[ $# -gt 0 ] || set -- scripts/test.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/zs-desktop.XXXXXX")
keep=0
trap '[ "$keep" = 1 ] || rm -rf "$work"' EXIT

windows() { xwininfo -root -tree 2>/dev/null | grep -E '^ +0x[0-9a-f]+ ' | sed 's/^ *//' | sort; }
ids() { cut -d' ' -f1 | sort -u; }

windows >"$work/before"
echo "desktop $DISPLAY: $(wc -l <"$work/before") windows before the tests"
"$@" >"$work/tests.log" 2>&1 &
tests=$!
: >"$work/appeared"
polls=0
while kill -0 "$tests" 2>/dev/null; do
  windows >"$work/now"
  join -v2 <(ids <"$work/before") <(ids <"$work/now") >"$work/new_ids"
  grep -F -f "$work/new_ids" "$work/now" >>"$work/appeared" 2>/dev/null
  polls=$((polls + 1))
  sleep 0.5
done
wait "$tests"
status=$?
windows >"$work/after"
grep -E 'tests passed|\*\*\*|Total Test time' "$work/tests.log" | head -n 40
echo "the tests ended with status $status"
echo "desktop $DISPLAY: $(wc -l <"$work/after") windows after the tests, $polls looks during them"
if [ -s "$work/appeared" ]; then
  echo "windows that appeared on the desktop during the tests:"
  sort -u "$work/appeared"
  status=1
else
  echo "no window appeared on the desktop during the tests"
fi
if ! cmp -s "$work/before" "$work/after"; then
  echo "the desktop's windows differ after the tests:"
  diff "$work/before" "$work/after"
  status=1
fi
if [ "$status" != 0 ]; then
  keep=1
  echo "the tests' output is kept in $work/tests.log"
fi
exit "$status"
