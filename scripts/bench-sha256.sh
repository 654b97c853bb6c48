#!/usr/bin/env bash
# scripts/bench-sha256.sh [SECONDS]: SHA-256 throughput of Sellora's code and of
# `openssl speed -evp sha256` on 1 MiB blocks, measured in the same run.
# Last line: sha256 MBps=<ours> openssl_MBps=<openssl> ratio=<ours/openssl>
# SELLORA_SHA256_PORTABLE=1 measures the portable compression alone.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3}
dir=build-bench
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSELLORA_TESTS=OFF >/dev/null
fi
cmake --build "$dir" --target bench_sha256 >/dev/null

ours() { "$dir/bin/bench_sha256" "$seconds" | tee /dev/stderr | sed -n 's/^MBps=//p'; }
theirs() {
  # "sha256   199753.73k": thousands of bytes per second.
  openssl speed -evp sha256 -bytes 1048576 -seconds "$seconds" 2>/dev/null |
    awk '$1 == "sha256" { sub(/k$/, "", $2); printf "%.1f\n", $2 / 1000 }'
}
best() { LC_ALL=C sort -g | tail -n 1; }

# Alternate the two twice and keep the best of each: the machine is shared.
o1=$(ours); t1=$(theirs); o2=$(ours); t2=$(theirs)
o=$(printf '%s\n%s\n' "$o1" "$o2" | best)
t=$(printf '%s\n%s\n' "$t1" "$t2" | best)
LC_ALL=C awk -v o="$o" -v t="$t" 'BEGIN { printf "sha256 MBps=%.1f openssl_MBps=%.1f ratio=%.2f\n", o, t, o / t }'
