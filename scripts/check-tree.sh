#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/check-tree.sh: the checks of the tree that need no build. Every
# tracked C++ file is laid out as clang-format 14 and .clang-format say
# (run `clang-format -i FILE` on the files it names), and no test skips
# itself except through tests/support/require.h, so that CI cannot pass by
# skipping.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --version | grep -q 'version 14\.'; then
  echo "check-tree: clang-format 14 is needed (found: $(clang-format --version 2>&1 | head -n 1))" >&2
  exit 1
fi
unformatted=$(clang-format --dry-run "${sources[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: \(warning\|error\): code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "check-tree: these files are not laid out as .clang-format says; run clang-format -i on them:" >&2
  echo "$unformatted" | sed 's/^/  /' >&2
  status=1
fi

if git grep -n 'GTEST_SKIP' -- 'tests/*.cpp' 'tests/*.h' ':!tests/support/require.h' | grep -v '^[^:]*:[0-9]*: *//'; then
  echo "check-tree: a test skips itself with a bare GTEST_SKIP; use SELLORA_REQUIRE (tests/support/require.h)" >&2
  status=1
fi
exit $status
