#!/bin/sh
# Every path into the build folder that the README gives (build/..., or ../build/... from
# out/) names something the build really made: a user who copies the command finds it.
#   readme_paths.sh <README> <build folder>
set -u
readme=$1
built=$2
missing=0
for path in $(grep -o '\(\.\./\)\?build/[A-Za-z0-9_./-]*' "$readme" | sed 's|^\.\./||' | sort -u); do
  if [ -e "$built/${path#build/}" ]; then
    echo "ok: $path"
  else
    echo "FAIL: the README names $path, which the build does not make"
    missing=$((missing + 1))
  fi
done
[ "$missing" -eq 0 ]
