#!/usr/bin/env bash
# The real zoomscape answers --help, --version and bad options before anything else runs:
# with no display at all, nothing else on its outputs, no file in the folder, and the exit
# status a script can rely on.
#   answers.sh <zoomscape binary> <version of project(VERSION)>
set -u
program=$1
version=$2
run=$(mktemp -d "${TMPDIR:-/tmp}/zs-cli.XXXXXX")
trap 'rm -rf "$run"' EXIT
cd "$run" || exit 1
unset DISPLAY WAYLAND_DISPLAY

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect() {  # expect <status> <stdout> <stderr> -- <arguments...>
  local status=$1 out=$2 err=$3
  shift 4
  timeout 20 "$program" "$@" >stdout.txt 2>stderr.txt
  local got=$?
  [ "$got" = "$status" ] || fail "$*: exit status $got, expected $status"
  [ "$(cat stdout.txt)" = "$out" ] || fail "$*: standard output: $(head -c 300 stdout.txt)"
  [ "$(cat stderr.txt)" = "$err" ] || fail "$*: standard error: $(head -c 300 stderr.txt)"
  rm -f stdout.txt stderr.txt
  [ -z "$(ls -A)" ] || fail "$*: left files: $(ls -A)"
  rm -rf -- ./* ./.[!.]* 2>/dev/null
}

hint="Try 'zoomscape --help' for more information."
help=$(timeout 20 "$program" --help 2>/dev/null)
case $help in
  "Usage: zoomscape [OPTION]..."*) ;;
  *) fail "--help does not start with the usage line: ${help:0:200}" ;;
esac
expect 0 "$help" "" -- --help
expect 0 "$help" "" -- -h
expect 0 "zoomscape $version" "" -- --version
expect 2 "" "zoomscape: invalid value '9' for --speed; it takes 1 to 4
$hint" -- --speed 9
expect 2 "" "zoomscape: unknown option '-speed'; did you mean '--speed'?
$hint" -- --no-guide -speed 3
expect 2 "" "zoomscape: invalid value '1920x1080' for --windowed; it takes 640x480, 800x600 or 1024x768
$hint" -- --windowed 1920x1080
expect 2 "" "zoomscape: option '--rate' is a screen-saver option (with --root or --window-id); a window's frame rate is --sync clock=RATE
$hint" -- --rate 30
expect 2 "" "zoomscape: unrecognized option '--bogus'
$hint" -- --bogus
expect 2 "" "zoomscape: option '--seed' needs a value: 0 to 4294967295
$hint" -- --no-guide --seed
expect 2 "" "zoomscape: unexpected argument 'zoomscape.config'
$hint" -- zoomscape.config
# As a screen-saver hack: one line, which the screen saver shows as it is, and status 2.
expect 2 "" "zoomscape: unknown option '-bogus'" -- -root -bogus
expect 2 "" "zoomscape: invalid value '7' for -speed; it takes 1 to 4" -- -window-id 0x400001 -speed 7
expect 2 "" "zoomscape: invalid value 'nope' for --window-id; it takes a window's number, decimal or 0x hex" -- --window-id nope
expect 2 "" "zoomscape: unknown option '--windowed'" -- --root --windowed 640x480
XSCREENSAVER_WINDOW=pane expect 2 "" "zoomscape: invalid XSCREENSAVER_WINDOW 'pane'" -- -root

# Help that cannot be written is not a success.
timeout 20 "$program" --help >/dev/full 2>/dev/null
status=$?
[ "$status" = 1 ] || fail "--help to a full device: exit status $status, expected 1"

[ "$failures" -eq 0 ] && echo "all checks passed"
[ "$failures" -eq 0 ]
