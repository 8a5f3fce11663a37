#!/usr/bin/env bash
# The program as a user installs it: built without the test libraries, installed with
# cmake --install into a DESTDIR and under a --prefix, the launcher entry, the AppStream
# description and the manual pages checked by Debian's own validators, and the Debian
# package from CPack installed with apt-get and removed again without leftovers.
#   install_package.sh <source folder> <work folder> <version of project(VERSION)>
# The apt-get part needs root (CI runs as root); elsewhere it is skipped and said so.
set -u
source_dir=$1
work=$2
version=$3
rm -rf "$work"
mkdir -p "$work"
build=$work/build
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
die() { fail "$*"; exit 1; }

# --- a build that cannot find GoogleTest or Google Benchmark ------------------------------
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOOMSCAPE_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; die "configure without the test libraries"; }
cmake --build "$build" -j"$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; die "build without the test libraries"; }
pass "configured and built without the test libraries"
# The Release build inlines more than the tests' builds, and GCC warns of more there.
check "the Release build prints no warning ($(grep -m1 'warning:' "$work/build.log"))" \
  bash -c "! grep -q 'warning:' '$work/build.log'"

# The files every installation holds, below its prefix.
expected_files() {
  cat <<LIST
bin/zoomscape
bin/zoomscape-render
share/applications/org.zoomscape.Zoomscape.desktop
share/icons/hicolor/128x128/apps/zoomscape.png
share/icons/hicolor/256x256/apps/zoomscape.png
share/icons/hicolor/32x32/apps/zoomscape.png
share/icons/hicolor/48x48/apps/zoomscape.png
share/doc/zoomscape/README.md
share/doc/zoomscape/changelog.gz
share/doc/zoomscape/copyright
share/man/man1/zoomscape-render.1.gz
share/man/man1/zoomscape.1.gz
share/metainfo/org.zoomscape.Zoomscape.metainfo.xml
share/xscreensaver/config/zoomscape.xml
LIST
}
files_below() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# --- cmake --install: the default prefix inside a DESTDIR, then a prefix of its own --------
DESTDIR=$work/root cmake --install "$build" >"$work/install.log" 2>&1 || die "cmake --install with DESTDIR"
check "DESTDIR install puts the files under /usr/local" \
  test "$(files_below "$work/root/usr/local")" = "$(expected_files | LC_ALL=C sort)"
check "DESTDIR install writes nothing outside /usr/local" \
  test "$(cd "$work/root" && find . -type f | grep -v '^\./usr/local/')" = ""
cmake --install "$build" --prefix "$work/prefix" >>"$work/install.log" 2>&1 || die "cmake --install --prefix"
check "--prefix install puts the same files under the prefix" \
  test "$(files_below "$work/prefix")" = "$(expected_files | LC_ALL=C sort)"

root=$work/root/usr/local
for program in zoomscape zoomscape-render; do
  check "the installed $program answers --version with $version" \
    test "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/$program" --version)" = "$program $version"
done
check "the launcher starts the program with the user's folders" \
  grep -qx 'Exec=zoomscape --user-dirs --detail screen --grown-start --autopilot idle --osd' "$root/share/applications/org.zoomscape.Zoomscape.desktop"
# Every word of the launcher's line is an option the installed program takes.
exec_words=$(sed -n 's/^Exec=zoomscape //p' "$root/share/applications/org.zoomscape.Zoomscape.desktop")
# shellcheck disable=SC2086
check "the installed zoomscape takes the launcher's options ($exec_words)" \
  test "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/zoomscape" $exec_words --version)" = "zoomscape $version"
for size in 32 48 128 256; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/zoomscape.png
  check "the ${size}x${size} icon is a PNG of that size" \
    test "$(identify -format '%m %wx%h' "$png" 2>/dev/null)" = "PNG ${size}x${size}"
  # A picture, not a flat square: the synthesis gives it many colours.
  colours=$(identify -format '%k' "$png" 2>/dev/null)
  check "the ${size}x${size} icon has many colours ($colours)" test "${colours:-0}" -gt 32
done

# --- Debian's validators -------------------------------------------------------------------
clean() {  # clean <command...>: succeeds and prints nothing but lines that match $quiet
  local out
  out=$("$@" 2>&1) || { echo "$out"; return 1; }
  out=$(echo "$out" | grep -v -e '^$' ${quiet:+-e "$quiet"})
  [ -z "$out" ] || { echo "$out"; return 1; }
}
check "desktop-file-validate: clean" clean desktop-file-validate "$root/share/applications/org.zoomscape.Zoomscape.desktop"
quiet="^✔ Validation was successful" check "appstreamcli validate --no-net: clean" \
  clean appstreamcli validate --no-net "$root/share/metainfo/org.zoomscape.Zoomscape.metainfo.xml"
for page in zoomscape zoomscape-render; do
  check "mandoc -T lint $page.1: clean" clean mandoc -T lint "$root/share/man/man1/$page.1.gz"
  check "man --warnings $page.1: clean" clean bash -c "man --warnings -l '$root/share/man/man1/$page.1.gz' >/dev/null"
  check "$page.1.gz is the page of the source folder, its heading naming zoomscape $version" \
    bash -c "gzip -dc '$root/share/man/man1/$page.1.gz' |
             cmp -s - <(sed 's/@PROJECT_VERSION@/$version/' '$source_dir/desktop/$page.1')"
  check "$page.1.gz names no version but $version" \
    bash -c "gzip -dc '$root/share/man/man1/$page.1.gz' | head -n1 | grep -q '\"zoomscape $version\"'"
done
for section in OPTIONS KEYS MOUSE MENU FILES "EXIT STATUS"; do
  check "zoomscape.1 has its $section section" bash -c "gzip -dc '$root/share/man/man1/zoomscape.1.gz' | grep -qx '.SH $section'"
done
doc=$root/share/doc/zoomscape
check "the README beside the program is the source folder's" cmp -s "$doc/README.md" "$source_dir/README.md"
check "the copyright file is in Debian's machine-readable format" \
  bash -c "head -n1 '$doc/copyright' | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'"
check "the changelog opens with an entry for zoomscape" bash -c "gzip -dc '$doc/changelog.gz' | head -n1 | grep -q '^zoomscape ('"
# zoomscape's options are held to its help by command_line_tests; zoomscape-render's page
# names every option its help names.
for name in $("$root/bin/zoomscape-render" --help | grep -o -e '--[a-z][a-z0-9-]*' | sort -u); do
  troff_name=${name//-/\\-}
  gzip -dc "$root/share/man/man1/zoomscape-render.1.gz" | grep -qF -- "\\fB$troff_name\\f" ||
    fail "zoomscape-render.1 does not list $name"
done

# --- the Debian package --------------------------------------------------------------------
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { tail -n 30 "$work/cpack.log"; die "cpack -G DEB"; }
deb=$(ls "$build"/zoomscape_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || die "no zoomscape_*.deb in $build"
check "the package's version is $version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
pass "cpack made $(basename "$deb")"
check "the package holds the installation under /usr" \
  test "$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort)" = \
       "$(expected_files | LC_ALL=C sort)"
check "the package depends on the libraries it links" \
  bash -c "dpkg-deb -f '$deb' Depends | grep -q libsdl2"
check "the changelog's latest entry is the package's version" \
  bash -c "dpkg-deb --fsys-tarfile '$deb' | tar -xOf - ./usr/share/doc/zoomscape/changelog.gz | gzip -dc | head -n1 |
           grep -qF \"zoomscape (\$(dpkg-deb -f '$deb' Version)) \""
# SDL draws a native Wayland window's frame through libdecor, and libdecor through a plugin.
check "the package depends on libdecor's frame plugin" \
  bash -c "dpkg-deb -f '$deb' Depends | tr ',' '\\n' | grep -qx ' *libdecor-0-plugin-1-cairo'"
# Debian's package checker, at its default level: no error and no warning. As root it also
# says that root is not recommended; that is about how it was run, not about the package.
check "lintian: no errors and no warnings" \
  clean bash -c "lintian --tag-display-limit 0 '$deb' 2>&1 | { grep -vx 'running with root privileges is not recommended!' || true; }"

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "SKIP: apt-get install of the package needs root"
elif dpkg-query -W -f='${Status}' zoomscape 2>/dev/null | grep -q 'ok installed'; then
  echo "SKIP: a zoomscape package is installed on this machine already; it is left alone"
else
  # One package test at a time on a machine: they install and remove the same package.
  exec 9>/tmp/zoomscape-package-test.lock
  flock 9
  places="/usr/bin /usr/share/applications /usr/share/icons/hicolor /usr/share/man/man1 /usr/share/metainfo /usr/share/doc"
  # Caches that the desktop's own triggers keep up to date are theirs, not the package's.
  snapshot() { find $places 2>/dev/null | grep -v -e '\.cache$' | LC_ALL=C sort; }
  snapshot >"$work/before.txt"
  apt=(apt-get -y -q -o DPkg::Lock::Timeout=600)
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "$deb" >"$work/apt-install.log" 2>&1 ||
    { tail -n 20 "$work/apt-install.log"; die "apt-get install ./$(basename "$deb")"; }
  pass "apt-get install ./$(basename "$deb")"
  check "the installed /usr/bin/zoomscape answers --version with $version" \
    test "$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/zoomscape --version)" = "zoomscape $version"
  check "the launcher entry is in /usr/share/applications" \
    test -f /usr/share/applications/org.zoomscape.Zoomscape.desktop
  check "man finds the manual page" bash -c "man -w zoomscape | grep -q '^/usr/share/man/man1/zoomscape.1'"
  dpkg -L zoomscape >"$work/package-files.txt"
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" remove zoomscape >"$work/apt-remove.log" 2>&1 ||
    { tail -n 20 "$work/apt-remove.log"; die "apt-get remove zoomscape"; }
  pass "apt-get remove zoomscape"
  check "no package state is left" \
    bash -c "! dpkg-query -W -f='\${Status}' zoomscape 2>/dev/null | grep -q -e installed -e config-files"
  snapshot >"$work/after.txt"
  check "nothing is left where the package put its files" diff "$work/before.txt" "$work/after.txt"
  flock -u 9
fi

[ "$failures" -eq 0 ] && { echo "all checks passed"; rm -rf "$work"; }
[ "$failures" -eq 0 ]
