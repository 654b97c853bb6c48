#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks the tree's layout, builds Sellora twice
# (gcc, and clang with AddressSanitizer + UndefinedBehaviorSanitizer), runs
# the short fuzz runs and the whole CTest suite on both builds. Ends with
# CTest's summary. Warnings fail both builds (SELLORA_WERROR, as in CI);
# SELLORA_WERROR=OFF scripts/test.sh lets them pass while mending them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh

. scripts/lib/services.sh
trap stop_services EXIT
start_services

jobs=${SELLORA_JOBS:-$(nproc)}
werror=${SELLORA_WERROR:-ON}
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Tests on whatever an earlier run left in the cache (scripts/run.sh builds
# without them); a run that finds no tests fails.
echo "== layout and skips"
bash scripts/check-tree.sh

echo "== normal build (gcc)"
bash scripts/build.sh build -DSELLORA_TESTS=ON -DSELLORA_WERROR="$werror"
ctest --test-dir build -j "$jobs" --output-on-failure --no-tests=error

echo "== short fuzz runs"
bash scripts/fuzz.sh "${SELLORA_FUZZ_SECONDS:-3}"

# The sanitized build is the clang build: every test runs under clang too,
# without a third build.
echo "== sanitized build (clang, ASan + UBSan)"
# A tree configured earlier with another compiler is configured afresh.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
  rm -rf build-asan/CMakeCache.txt build-asan/CMakeFiles
fi
CC=clang CXX=clang++ bash scripts/build.sh build-asan -DSELLORA_SANITIZE=ON -DSELLORA_TESTS=ON -DSELLORA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DSELLORA_WERROR="$werror"
ctest --test-dir build-asan -j "$jobs" --output-on-failure --no-tests=error
