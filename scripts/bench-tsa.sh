#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Time-stamp benchmark: what a PAdES B-T signature costs beyond the
# time-stamp server's own answer. sellora-cli signs the same small PDF N times
# without and with --tsa against the local test TSA (openssl ts -reply behind
# tests/tsp/tsa_server.py on 127.0.0.1); the server's own answer time is what
# curl measures for the same request (time_total, no process start). The peer
# is the shell pipeline that does the same client work: openssl ts -query,
# curl, openssl ts -verify. Prints medians in milliseconds and, as its last
# line, the added time with its ratio to the 20 ms target and to the peer.
#   scripts/bench-tsa.sh [RUNS]   (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-15}
build=$root/build-bench-tsa

. "$root/scripts/lib/bench.sh"
bench_build "$build" 4 sellora-cli sample_pdf
cli=$build/bin/sellora-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/sellora-bench-tsa-XXXXXX")
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1

bench_credential
cp "$build/bin/Sellora.pdf" doc.pdf

python3 "$root/tests/tsp/tsa_server.py" --dir "$work/tsa" --lifetime 600 > port 2> server.log &
server_pid=$!
for _ in $(seq 300); do grep -q '^PORT' port 2>/dev/null && break; sleep 0.1; done
url="http://127.0.0.1:$(awk '/^PORT/ {print $2}' port)/tsa"

now_ms() { date +%s%N | awk '{printf "%.3f", $1 / 1e6}'; }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One query for curl's measure of the server alone.
openssl ts -query -data pass -sha256 -cert -out q.tsq 2>/dev/null

: > plain.txt; : > stamped.txt; : > server.txt; : > peer.txt
for i in $(seq "$runs"); do
  # Alternated, so that drifts of the shared machine touch both alike.
  t0=$(now_ms); "$cli" firmar --p12 bench.p12 --contrasena-desde pass --sello invisible \
    --salida "plain$i.pdf" doc.pdf >/dev/null; t1=$(now_ms)
  echo "$t1 - $t0" | bc >> plain.txt
  t0=$(now_ms); "$cli" firmar --p12 bench.p12 --contrasena-desde pass --sello invisible \
    --tsa "$url" --salida "stamped$i.pdf" doc.pdf >/dev/null; t1=$(now_ms)
  echo "$t1 - $t0" | bc >> stamped.txt
  curl -s -o /dev/null -w '%{time_total}\n' --data-binary @q.tsq \
    -H 'Content-Type: application/timestamp-query' "$url" | awk '{printf "%.3f\n", $1 * 1000}' >> server.txt
  t0=$(now_ms)
  openssl ts -query -data "plain$i.pdf" -sha256 -cert -out p.tsq 2>/dev/null
  curl -s -o p.tsr --data-binary @p.tsq -H 'Content-Type: application/timestamp-query' "$url"
  openssl ts -verify -data "plain$i.pdf" -in p.tsr -CAfile tsa/tsa-ca.pem >/dev/null 2>&1
  t1=$(now_ms)
  echo "$t1 - $t0" | bc >> peer.txt
done

plain=$(median < plain.txt); stamped=$(median < stamped.txt)
server=$(median < server.txt); peer=$(median < peer.txt)
added=$(echo "$stamped - $plain - $server" | bc -l)
peer_added=$(echo "$peer - $server" | bc -l)
printf 'sign without --tsa     %8.2f ms (median of %d)\n' "$plain" "$runs"
printf 'sign with --tsa        %8.2f ms\n' "$stamped"
printf 'TSA answer (curl)      %8.2f ms\n' "$server"
printf 'peer client pipeline   %8.2f ms (openssl ts -query, curl, openssl ts -verify)\n' "$peer"
printf 'added per signature: %.2f ms beyond the TSA; target 20 ms (ratio %.2f); peer adds %.2f ms (ratio %.2f)\n' \
  "$added" "$(echo "$added / 20" | bc -l)" "$peer_added" "$(echo "$added / $peer_added" | bc -l)"
