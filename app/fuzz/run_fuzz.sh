#!/usr/bin/env bash
# Builds the settings-file fuzz target with clang's libFuzzer (with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it.
#
#   app/fuzz/run_fuzz.sh [work-folder] [libFuzzer options...]
#
# work-folder holds the binary, the corpus it grows and any failing input (default:
# build-fuzz/ at the top of the tree). Without -max_total_time it runs until stopped.
# Examples:
#   app/fuzz/run_fuzz.sh build-fuzz -max_total_time=60          # the short test run
#   app/fuzz/run_fuzz.sh build-fuzz -max_total_time=3600 -jobs=4 -workers=4
#   app/fuzz/run_fuzz.sh build-fuzz build-fuzz/crash-<hash>     # replay one input
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$root/build-fuzz
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
  work=$1
  shift
fi
cxx=${CXX_FUZZ:-$(command -v clang++ || command -v clang++-14 || true)}
if [ -z "$cxx" ]; then
  echo "run_fuzz: clang++ not found (Debian package clang)" >&2
  exit 1
fi

mkdir -p "$work/corpus"
"$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "$here/read_config_fuzz.cpp" "$root/app/settings.cpp" "$root/app/settings_save.cpp" -o "$work/read_config_fuzz"

# Inputs up to 8 KiB from the start (no slow growth of the length limit), so that even a
# short run meets the 127-character pieces and over-long words.
exec "$work/read_config_fuzz" -max_len=8192 -len_control=0 -dict="$here/config.dict" \
  -artifact_prefix="$work/" "$@" "$work/corpus" "$here/corpus"
