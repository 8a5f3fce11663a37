#!/usr/bin/env bash
# Installs what is missing, builds Zoomscape and runs every test: first the normal build,
# then the same tests built with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
jobs=$(nproc)

# Every GoogleTest program also runs whole in one process, its cases shuffled (the tests
# labelled "shuffled"), so that a case leaving state behind for another fails here. The
# order's seed is chosen once for both builds and printed; ZS_TEST_SEED=<seed> repeats it.
seed=${ZS_TEST_SEED:-$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))}
export GTEST_RANDOM_SEED=$seed
echo "GoogleTest programs run shuffled with seed $seed (ZS_TEST_SEED=$seed scripts/test.sh repeats it)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOOMSCAPE_TESTS=ON -DZOOMSCAPE_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

# The sanitizer run: libraries outside the project (Mesa, SDL, X) keep some allocations
# until exit; those are listed, with the library named, in scripts/lsan.supp.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZOOMSCAPE_SANITIZE=ON -DZOOMSCAPE_TESTS=ON -DZOOMSCAPE_WERROR=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" --timeout 900 -LE no-sanitize
