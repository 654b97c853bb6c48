#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/bench-sha256.sh [SECONDS [ROUNDS]]: SHA-256 throughput of Sellora's
# code and of `openssl speed -evp sha256` on 1 MiB blocks, measured in the same
# run: ROUNDS (default 10) alternations of SECONDS (default 1) each, best of each.
# Last line: sha256 MBps=<ours> openssl_MBps=<openssl> ratio=<ours/openssl>
# Ours uses the path this CPU gets (SHA extensions > AVX2+BMI2 > portable);
# the line before it gives the portable path alone on the same OpenSSL figure.
# SELLORA_SHA256_PORTABLE=1 or SELLORA_SHA256_PATH=portable|avx2|shaext force a
# path for the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1}
rounds=${2:-10}
dir=build-bench
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSELLORA_TESTS=OFF >/dev/null
fi
cmake --build "$dir" --target bench_sha256 >/dev/null

# Prints "<path> <MBps>" of one run of the benchmark (its own lines go to stderr).
ours() {
  local out
  out=$("$dir/bin/bench_sha256" "$seconds")
  printf '%s\n' "$out" >&2
  printf '%s %s\n' "$(sed -n 's/^path=\([a-z0-9]*\).*/\1/p' <<<"$out")" "$(sed -n 's/^MBps=//p' <<<"$out")"
}
theirs() {
  # "sha256   199753.73k": thousands of bytes per second.
  openssl speed -evp sha256 -bytes 1048576 -seconds "$seconds" 2>/dev/null |
    awk '$1 == "sha256" { sub(/k$/, "", $2); printf "%.1f\n", $2 / 1000 }'
}
best() { LC_ALL=C sort -g | tail -n 1; }

# The machine may be shared: short runs, alternated, keeping the best of each,
# give both sides the same chance of a quiet moment.
runs=""; t=""; p=""
for _ in $(seq "$rounds"); do
  runs+="$(ours)"$'\n'
  t+="$(theirs)"$'\n'
done
path=$(head -n 1 <<<"$runs" | cut -d' ' -f1)
# Ratios of neighbouring runs, a second view of the same samples that a quiet
# moment on one side only cannot sway.
pairs=$(paste -d' ' <(cut -d' ' -f2 <<<"$runs" | sed '/^$/d') <(printf '%s' "$t") |
  LC_ALL=C awk '{ printf "%.3f\n", $1 / $2 }' | LC_ALL=C sort -g)
median=$(awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }' <<<"$pairs")
o=$(cut -d' ' -f2 <<<"$runs" | best)
t=$(printf '%s' "$t" | best)
echo "sha256 path=$path neighbour_ratio_median=$median"
if [ "$path" != portable ]; then
  for _ in $(seq $(((rounds + 1) / 2))); do p+="$(SELLORA_SHA256_PORTABLE=1 ours | cut -d' ' -f2)"$'\n'; done
  p=$(printf '%s' "$p" | best)
  LC_ALL=C awk -v p="$p" -v t="$t" 'BEGIN { printf "sha256 portable_MBps=%.1f ratio=%.2f\n", p, p / t }'
fi
LC_ALL=C awk -v o="$o" -v t="$t" 'BEGIN { printf "sha256 MBps=%.1f openssl_MBps=%.1f ratio=%.2f\n", o, t, o / t }'
