#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/bench-sign.sh [ROUNDS]: signing time against the peers, in one run.
#
# PDFs of about 1 MB, 100 MB and 1 GB (classic xref table) and a 100 MB file
# rewritten by qpdf with object streams and a cross-reference stream are
# signed invisibly by sellora-cli, by podofosign and by pdfsig with one RSA
# 2048 key. Each round runs every contender once, in turn, plus the floor: one
# `openssl dgst -sha256` pass over the same input (signing must at least read
# and hash the file once). ROUNDS (default 5) alternations; each line prints
# medians with [min-max], ratios as the median of the per-round ratios, and our
# peak resident memory (the largest of the rounds). Then a batch line: 200
# copies of a 30 KB PDF signed by one sellora-cli run against a shell loop of
# podofosign, at --paralelo 1, 4 and one worker per core, with our peak
# memory. The machine may be shared: compare figures of one run only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-5}
build=$root/build-bench-sign

. "$root/scripts/lib/bench.sh"
bench_build "$build" 8 sellora-cli
cli=$build/bin/sellora-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/sellora-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# One RSA 2048 key for everybody: a PKCS#12 for us, PEM for podofosign, an
# NSS database for pdfsig.
bench_credential
mkdir nss
certutil -N -d sql:nss --empty-password
pk12util -i bench.p12 -d sql:nss -w pass >/dev/null

# make_pdf SIZE_BYTES FILE [objstm]: one page showing one uncompressed image
# of about that size; classic cross-reference table. With "objstm" the same
# document rewritten by qpdf with its objects in object streams behind a
# cross-reference stream (the image stays uncompressed, so the size too).
make_pdf() {
  python3 "$root/scripts/lib/make_bench_pdf.py" "$1" "$2"
  if [ "${3:-}" = objstm ]; then
    qpdf --object-streams=generate --compress-streams=n "$2" "$2.packed"
    mv "$2.packed" "$2"
  fi
}

elapsed_s() { awk -v a="$1" -v b="$(now_ns)" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'; }

# timed OUTFILE COMMAND...: runs the command; sets seconds (wall clock, to the
# millisecond) and peak_mib (its peak resident memory); both are "-" when the
# command failed or wrote nothing.
timed() {
  local out=$1 start
  shift
  rm -f "$out"
  start=$(now_ns)
  if /usr/bin/time -f %M -o time.txt "$@" >/dev/null 2>cmd.err && [ -s "$out" ]; then
    seconds=$(elapsed_s "$start")
    peak_mib=$(awk '{ printf "%.0f", $1 / 1024 }' time.txt)
  else
    seconds="-"
    peak_mib="-"
  fi
  rm -f "$out"
}

median() { stats "$@" | awk '{ print $1 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a ~ /^[0-9.]+$/ && b > 0) printf "%.3f", a / b; else print "-" }'; }
largest() { printf '%s\n' "$@" | grep -E '^[0-9]+$' | LC_ALL=C sort -g | tail -1 || true; }

# bench_case LABEL BYTES [objstm]: one line of figures for one input.
bench_case() {
  local label=$1 bytes=$2 shape=${3:-}
  make_pdf "$bytes" in.pdf $shape
  # Every contender starts from a warm page cache, and with the input on
  # disk: its writeback would otherwise slow the first writers' own writes.
  sync in.pdf
  cat in.pdf >/dev/null
  local -a ours=() podofo=() pdfsig=() floor=() peaks=() over_floor=() over_podofo=() over_pdfsig=()
  local -a minus_podofo_ms=()
  for _ in $(seq "$rounds"); do
    timed out.pdf "$cli" firmar --p12 bench.p12 --contrasena-desde pass --sello invisible \
      --salida out.pdf in.pdf
    local o=$seconds
    ours+=("$o"); peaks+=("$peak_mib")
    timed out.pdf podofosign -in in.pdf -out out.pdf -cert cert.pem -pkey key.pem -digest sha256
    local p=$seconds
    podofo+=("$p")
    timed out.pdf pdfsig -add-signature -nssdir sql:nss -nick bench in.pdf out.pdf
    local s=$seconds
    pdfsig+=("$s")
    timed digest.txt sh -c 'openssl dgst -sha256 in.pdf > digest.txt'
    local f=$seconds
    floor+=("$f")
    over_floor+=("$(ratio "$o" "$f")")
    over_podofo+=("$(ratio "$o" "$p")")
    over_pdfsig+=("$(ratio "$o" "$s")")
    minus_podofo_ms+=("$(awk -v a="$o" -v b="$p" 'BEGIN { if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/) printf "%.0f", (a - b) * 1000; else print "-" }')")
  done
  echo "sign $label ours_s=$(stats "${ours[@]}") podofosign_s=$(stats "${podofo[@]}")" \
    "pdfsig_s=$(stats "${pdfsig[@]}") floor_s=$(stats "${floor[@]}")"
  echo "sign $label ours_over_floor=$(stats "${over_floor[@]}")" \
    "ours_over_podofosign=$(stats "${over_podofo[@]}") ours_over_pdfsig=$(stats "${over_pdfsig[@]}")" \
    "ours_minus_podofosign_ms=$(median "${minus_podofo_ms[@]}") ours_peak_MiB=$(largest "${peaks[@]}")"
  rm -f in.pdf
  last_ours[$label]=$(median "${ours[@]}")
}

declare -A last_ours

bench_case 1MB 1000000
# BENCH_SIGN_SMALL=1: the 1 MB case and the batches only (a quick look).
if [ "${BENCH_SIGN_SMALL:-0}" != 1 ]; then
  bench_case 100MB 100000000
  bench_case 100MB-objstm 100000000 objstm
  bench_case 1GB 1000000000
  echo "sign 100MB-objstm ours_over_100MB_classic=$(ratio "${last_ours[100MB-objstm]}" "${last_ours[100MB]}")"
fi

# Batch: 200 copies of a 30 KB file; ours in one run at --paralelo 1, 4 and
# one per core, podofosign in a loop; our peak memory at each.
batch_rounds=$(( rounds < 3 ? rounds : 3 ))
make_pdf 30000 small.pdf
mkdir batch
cores=$(nproc)
declare -A ours_batch=() batch_peaks=()
podofo_batch=()
for _ in $(seq "$batch_rounds"); do
  for workers in 1 4 "$cores"; do
    rm -f batch/*
    for i in $(seq -w 1 200); do cp small.pdf "batch/doc$i.pdf"; done
    start=$(now_ns)
    if /usr/bin/time -f %M -o time.txt "$cli" firmar --p12 bench.p12 --contrasena-desde pass --sello invisible \
      --paralelo "$workers" batch/doc*.pdf >/dev/null 2>cmd.err && [ "$(ls batch/*_firmao.pdf | wc -l)" -eq 200 ]; then
      ours_batch[$workers]+=" $(elapsed_s "$start")"
      batch_peaks[$workers]+=" $(awk '{ printf "%.0f", $1 / 1024 }' time.txt)"
    else
      ours_batch[$workers]+=" -"
    fi
  done
  rm -f batch/*_firmao.pdf
  start=$(now_ns)
  ok=1
  for f in batch/doc???.pdf; do
    podofosign -in "$f" -out "${f%.pdf}_podofo.pdf" -cert cert.pem -pkey key.pem -digest sha256 \
      >/dev/null 2>&1 || ok=0
  done
  if [ $ok = 1 ]; then podofo_batch+=("$(elapsed_s "$start")"); else podofo_batch+=("-"); fi
done
pb=$(median "${podofo_batch[@]}")
for workers in 1 4 "$cores"; do
  # shellcheck disable=SC2086 # the lists are words on purpose
  ob=$(median ${ours_batch[$workers]})
  # shellcheck disable=SC2086
  echo "sign batch200x30KB paralelo=$workers ours_s=$(stats ${ours_batch[$workers]})" \
    "podofosign_loop_s=$(stats "${podofo_batch[@]}") ours_over_podofosign_loop=$(ratio "$ob" "$pb")" \
    "ours_peak_MiB=$(largest ${batch_peaks[$workers]})"
done
