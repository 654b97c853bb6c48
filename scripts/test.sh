#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Sellora twice (normal, and with
# AddressSanitizer + UndefinedBehaviorSanitizer), runs the short fuzz runs
# and the whole CTest suite on both builds. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh

. scripts/lib/services.sh
trap stop_services EXIT
start_services

jobs=${SELLORA_JOBS:-$(nproc)}
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Tests on whatever an earlier run left in the cache (scripts/run.sh builds
# without them); a run that finds no tests fails.
echo "== normal build"
bash scripts/build.sh build -DSELLORA_TESTS=ON
ctest --test-dir build -j "$jobs" --output-on-failure --no-tests=error

echo "== short fuzz runs"
bash scripts/fuzz.sh "${SELLORA_FUZZ_SECONDS:-3}"

echo "== sanitized build (ASan + UBSan)"
bash scripts/build.sh build-asan -DSELLORA_SANITIZE=ON -DSELLORA_TESTS=ON -DSELLORA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build-asan -j "$jobs" --output-on-failure --no-tests=error
