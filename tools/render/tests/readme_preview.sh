#!/usr/bin/env bash
# The README opens with pictures of the zoom that a visitor's browser can show: every image
# link above the first section names a committed file of the kind its name says, small
# enough to load with the page. scripts/make_preview.sh, which makes them, answers --help
# and refuses bad arguments; where its encoders are installed, a tiny run makes a valid
# still and a looping GIF of the asked-for frames, the same bytes twice.
#   readme_preview.sh <source folder> <build folder>
# Exit status 77 (skipped) when ImageMagick or gifsicle is missing.
set -u
src=$1
built=$2
script=$src/scripts/make_preview.sh
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Bytes a README image may have. The page shows both images on every visit and every clone
# keeps every version of them; half a megabyte each is a few seconds on a slow line, and
# leaves the committed ones (about 210 and 430 KB) room for another encoder's version.
limit=$((500 * 1024))

# The image links before the first "## " heading, one "alt|path" line each ("|" is not
# white space to read, which would drop an empty alt text).
links=$(awk '/^## /{exit} {print}' "$src/README.md" |
  grep -o '!\[[^]|]*\]([^)]*)' | sed 's/^!\[\([^]]*\)\](\([^)]*\))$/\1|\2/')
[ -n "$links" ] || fail "the README has no image before its first section"
echo "$links" | grep -q '|.*\.png$' || fail "the README opens with no PNG still"
echo "$links" | grep -q '|.*\.gif$' || fail "the README opens with no GIF animation"

# "PNG" or "GIF" by the file's first bytes, whatever its name says.
kind() {
  case $(head -c 8 "$1" | od -An -tx1 | tr -d ' \n') in
    89504e470d0a1a0a) echo PNG ;;
    474946383961*) echo GIF ;;
    *) echo unknown ;;
  esac
}

frame_count() { identify -format '%W\n' "$1" 2>/dev/null | wc -l; }

while IFS='|' read -r alt path; do
  [ -n "$path" ] || continue
  file=$src/$path
  before=$failures
  [ -n "$alt" ] || fail "$path has no alt text"
  case $path in
    /*|*://*|*..*) fail "$path is not a path inside the repository"; continue ;;
  esac
  if [ ! -f "$file" ]; then
    fail "the README shows $path, which does not exist"
    continue
  fi
  if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
     ! git -C "$src" ls-files --error-unmatch -- "$path" >/dev/null 2>&1; then
    fail "$path is not committed"
  fi
  want=$(echo "${path##*.}" | tr a-z A-Z)
  got=$(kind "$file")
  [ "$got" = "$want" ] || fail "$path is a $got file, not a $want"
  size=$(stat -c %s "$file")
  [ "$size" -le "$limit" ] || fail "$path has $size bytes, more than $limit"
  if [ "$got" = GIF ] && command -v identify >/dev/null; then
    [ "$(frame_count "$file")" -gt 1 ] || fail "$path is a GIF of one frame, not an animation"
  fi
  [ "$failures" -eq "$before" ] && echo "ok: $path ($got, $size bytes)"
done <<<"$links"

# The usage line, and arguments the script refuses before it renders anything.
help=$("$script" --help 2>&1) || fail "--help exits with status $?"
case $help in
  "usage: scripts/make_preview.sh [options] BUILD_DIR"*) echo "ok: --help" ;;
  *) fail "--help prints no usage line: $help" ;;
esac
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
refused() {
  local words=$1 message=$2 status
  shift 2
  err=$("$script" "$@" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "$words: exit status $status, not 2"
  case $err in
    *"$message"*) echo "ok: $words" ;;
    *) fail "$words: '$message' not in: $err" ;;
  esac
}
refused "no build folder" "no build folder given"
refused "an unknown option" "unknown option --size" --size 4x4 "$built"
refused "a window without WxH" "--window needs WxH" --window 160 "$built"
refused "frames not a number" "--frames needs a whole number" --frames two "$built"
refused "no frames" "must be at least 1" --frames 0 "$built"
refused "a build without the renderer" "$empty/tools/zoomscape-render is missing" "$empty"

if ! command -v convert >/dev/null || ! command -v gifsicle >/dev/null || ! command -v identify >/dev/null; then
  echo "skip: the tiny run needs ImageMagick and gifsicle"
  [ "$failures" -eq 0 ] && exit 77
  exit 1
fi

# A tiny run: 20 frames of 160x120 taken every fourth frame from the 8th (the grown start
# changes from frame to frame), the still from among them.
tiny() {
  "$script" --out "$1" --window 160x120 --seed 5 --first 8 --frames 20 --step 4 --still 23 \
    "$built" >"$1.log" 2>&1 || fail "the tiny run failed: $(cat "$1.log")"
}
tiny "$empty/a"
tiny "$empty/b"
still=$empty/a/zoomscape.png
gif=$empty/a/zoomscape-preview.gif
# The still is the renderer's own frame of the same flight, byte for byte.
"$built/tools/zoomscape-render" --frames 24 --window 160x120 --seed 5 --autopilot \
  --frames-dir "$empty/frames" --quiet || fail "zoomscape-render failed"
cmp -s "$still" "$empty/frames/frame-00023.png" || fail "the still is not frame 23 of seed 5"
[ "$(kind "$gif")" = GIF ] || fail "the animation is no GIF"
frames=$(identify -format '%W %H %T\n' "$gif" 2>&1 | sort | uniq -c | sed 's/^ *//')
# Half the window; four frames at 60 a second are 400/60 hundredths, 7 to the nearest.
[ "$frames" = "20 80 60 7" ] || fail "the GIF's frames (count, width, height, delay) are: $frames"
# The looping extension with a count of 0: for ever.
od -An -tx1 -v "$gif" | tr -d ' \n' | grep -q 4e45545343415045322e300301000000 ||
  fail "the GIF does not loop for ever"
cmp -s "$still" "$empty/b/zoomscape.png" || fail "two runs made different stills"
cmp -s "$gif" "$empty/b/zoomscape-preview.gif" || fail "two runs made different GIFs"
[ "$failures" -eq 0 ] && echo "ok: a tiny run, 20 frames of 160x120, the same twice"
[ "$failures" -eq 0 ]
