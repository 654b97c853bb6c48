#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/fuzz.sh SECONDS [TARGET...]: builds the libFuzzer targets with clang (ASan +
# UBSan, both halting) and runs each for SECONDS seconds. A finding fails the
# run; its input and log are kept and their paths printed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
only=("$@")  # optional target names (fuzz_load_source_pdf ...); all when none
# The tests' leak suppressions (system libraries' process-wide caches, such
# as fontconfig's, which the stamp's font lookup fills) unless the caller set
# its own, so a run alone judges leaks as scripts/test.sh does.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DSELLORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
shopt -s nullglob
targets=(build-fuzz/bin/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then echo "fuzz: no targets"; exit 0; fi
work=$(mktemp -d "${TMPDIR:-/tmp}/sellora-fuzz-XXXXXX")
# The folder goes only when nothing was found: a crashing input must survive.
found=0
ran=0
trap '[ "$found" -eq 0 ] && rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
  name=$(basename "$t")
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " =~ " $name " ]]; then continue; fi
  corpus="$work/$name"; mkdir -p "$corpus"
  seeds=fuzz/corpus/${name#fuzz_}
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  echo "fuzz: $name for ${seconds}s"
  ran=$((ran + 1))
  if ! "$t" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$work/" "$corpus" >"$work/$name.log" 2>&1; then
    found=1
    tail -n 40 "$work/$name.log"
    echo "fuzz: $name found a fault" >&2
    for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [ -e "$artifact" ] && echo "fuzz: input kept at $artifact" >&2
    done
    echo "fuzz: log kept at $work/$name.log" >&2
    exit 1
  fi
done
echo "fuzz: $ran targets ran without a finding"
