#!/usr/bin/env bash
# Builds the flight-file fuzz target with clang's libFuzzer (with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it.
#
#   flight/fuzz/run_fuzz.sh [work-folder] [libFuzzer options...]
#
# work-folder holds the binary, the corpus it grows and any failing input (default:
# build-fuzz-flight/ at the top of the tree). Without -max_total_time it runs until stopped.
# Examples:
#   flight/fuzz/run_fuzz.sh build-fuzz-flight -max_total_time=60      # the short test run
#   flight/fuzz/run_fuzz.sh build-fuzz-flight -max_total_time=3600 -jobs=4 -workers=4
#   flight/fuzz/run_fuzz.sh build-fuzz-flight build-fuzz-flight/crash-<hash>   # one input
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$root/build-fuzz-flight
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
  -I"$root" "$here/read_flight_fuzz.cpp" "$root/flight/flight_read.cpp" \
  "$root/flight/flight_write.cpp" -o "$work/read_flight_fuzz"

# Inputs up to 4 KiB from the start, so that even a short run meets over-long lines and
# files of many records; a reading that takes seconds is a hang.
exec "$work/read_flight_fuzz" -max_len=4096 -len_control=0 -timeout=10 -dict="$here/flight.dict" \
  -artifact_prefix="$work/" "$@" "$work/corpus" "$here/corpus"
