#!/usr/bin/env bash
# Zoomscape under the real xscreensaver daemon, run as an ordinary user (nobody, when the
# test runs as root) with a temporary HOME whose ~/.xscreensaver lists Zoomscape alone.
# Needs an X server with a window manager (platform/tests/with_xvfb.sh, WITH_XVFB_WM=1).
#   xscreensaver.sh <zoomscape>
# -activate: within a few seconds the screen shows the zoom (neither black nor flat, and
# changing); -deactivate: the Zoomscape process ends within a second of the end request
# reaching it (zs_end_bound_ms), with status 0, and nothing of it is left running. How long
# the daemon takes to pass the request on is its own affair (seconds, on a loaded machine),
# so it is printed and only bounded loosely.
set -u
program=$1
# shellcheck source=../faults/drive.sh
. "$(cd "$(dirname "$0")" && pwd)/../faults/drive.sh"
command -v xscreensaver >/dev/null || { echo "xscreensaver is not installed: skipped"; exit 77; }
failures=0

home=$(mktemp -d /tmp/zs-saver.XXXXXX)
chmod 755 "$home"
daemon_pid=""
cleanup() {
  [ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null && wait "$daemon_pid" 2>/dev/null
  # The program, should it outlive the daemon, by the number its starter wrote down.
  [ -s "$home/hack.pid" ] && kill -KILL "$(cat "$home/hack.pid")" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

if [ "$(id -u)" -eq 0 ]; then as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --); else as_user=(); fi
# The program must be reachable by that user: a copy in the temporary home.
cp "$program" "$home/zoomscape"
# The hack is started through a shell of the daemon's; this one passes the end request on
# and writes down when it came, and when and how the program ended.
cat >"$home/zoomscape-hack" <<HACK
#!/bin/sh
"$home/zoomscape" "\$@" 2>>"$home/hack.err" &
child=\$!
echo \$child >"$home/hack.pid"
trap 'date +%s%N >"$home/term.at"; kill -TERM \$child' TERM
wait \$child
status=\$?
# A wait cut short by the trap is waited for again, for the program's own status.
if kill -0 \$child 2>/dev/null || [ \$status -gt 128 ]; then wait \$child; status=\$?; fi
date +%s%N >"$home/ended.at"
echo \$status >"$home/hack.status"
HACK
chmod 755 "$home/zoomscape-hack"
cat >"$home/.xscreensaver" <<CONF
mode:		one
selected:	0
timeout:	1:00:00
cycle:		0
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
grabDesktopImages:	False
programs:	GL: $home/zoomscape-hack --root --seed 3 \n\\
CONF
chown -R nobody:nogroup "$home" 2>/dev/null

env HOME="$home" "${as_user[@]}" xscreensaver -no-splash -verbose >"$home/daemon.log" 2>&1 &
daemon_pid=$!
up=""
for _ in $(seq 100); do
  if env HOME="$home" "${as_user[@]}" xscreensaver-command -version >/dev/null 2>&1; then up=1; break; fi
  sleep 0.1
done
check "the screen saver daemon answers" test -n "$up"
env HOME="$home" "${as_user[@]}" xscreensaver-command -activate >/dev/null 2>&1

pid=""
for _ in $(seq 100); do
  [ -s "$home/hack.pid" ] && pid=$(cat "$home/hack.pid") && kill -0 "$pid" 2>/dev/null && break
  sleep 0.1
done
check "the screen saver started Zoomscape (pid ${pid:-none})" test -n "$pid"

spread=0
for _ in $(seq 30); do
  spread=$(import -window root -colorspace gray -format '%[fx:round(standard_deviation*255)]' info: 2>/dev/null)
  [ "${spread:-0}" -ge 12 ] && break
  sleep 0.5
done
check "within a few seconds the screen shows the zoom (grey spread ${spread:-none})" test "${spread:-0}" -ge 12
first=$(import -window root rgb:- 2>/dev/null | md5sum)
sleep 1
second=$(import -window root rgb:- 2>/dev/null | md5sum)
check "the screen changes" test "$first" != "$second"

# With ZS_SAVER_MEASURE=SECONDS (bench/hack/saver_cpu.sh) the processor time of the running
# hack is printed for that long a stretch; a figure, not a check.
if [ -n "${ZS_SAVER_MEASURE:-}" ]; then
  cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
  before=$(cpu_ticks "$pid") since=$(date +%s%N)
  sleep "$ZS_SAVER_MEASURE"
  after=$(cpu_ticks "$pid") until=$(date +%s%N)
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v ns="$((until - since))" \
      -v kib="$(awk '/^VmHWM:/{print $2}' "/proc/$pid/status")" \
      'BEGIN {printf "hack under the screen saver: %.3f CPU-s/s over %.1f s, peak memory %.1f MB\n", t / hz / (ns / 1e9), ns / 1e9, kib / 1024}'
fi

start=$(date +%s%N)
env HOME="$home" "${as_user[@]}" xscreensaver-command -deactivate >/dev/null 2>&1
for _ in $(seq 150); do [ -s "$home/hack.status" ] && break; sleep 0.1; done
ms() { [ -s "$1" ] && echo $((($(cat "$1") - $2) / 1000000)) || echo none; }
passed_on=$(ms "$home/term.at" "$start")
echo "the daemon passed the end request on ${passed_on} ms after -deactivate was sent"
check "the end request reached Zoomscape within 15 s" test -s "$home/term.at"
ended=none
[ -s "$home/term.at" ] && ended=$(ms "$home/ended.at" "$(cat "$home/term.at")")
echo "Zoomscape ended ${ended} ms after the end request reached it"
bound=$(zs_end_bound_ms "$program")
in_time() { [[ $1 =~ ^[0-9]+$ ]] && (($1 < bound)); }
check "Zoomscape ends within ${bound} ms of the end request (${ended} ms)" in_time "$ended"
check "its exit status is 0 (got $(cat "$home/hack.status" 2>/dev/null || echo none))" \
  test "$(cat "$home/hack.status" 2>/dev/null)" = 0
check "nothing of it is left running" bash -c "! kill -0 $pid 2>/dev/null && ! pgrep -P $pid >/dev/null"
check "no X error from it" bash -c "! grep -qi 'X error' '$home/hack.err'"

if [ "$failures" -ne 0 ]; then
  echo "--- daemon log"; tail -n 40 "$home/daemon.log"
  echo "--- Zoomscape's standard error"; cat "$home/hack.err" 2>/dev/null
fi
[ "$failures" -eq 0 ] && echo "all checks passed"
[ "$failures" -eq 0 ]
