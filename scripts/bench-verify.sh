#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Verification benchmark, all in one run (files made and signed by
# sellora-cli in a temporary directory, classic xref):
# - `sellora-cli verificar` against `pdfsig` on a PDF of about 1 MB with one
#   signature and one of about 100 MB with three (target: ratio <= 1), and
#   the 100 MB one against one `openssl dgst -sha256` pass over the file
#   (target: <= 1.2);
# - a one-page PDF with 10, 50 and 100 signatures against `mutool sign -v`
#   and `pdfsig` (target: <= 0.5 of mutool at 100), with the growth from 10
#   to 100 (at most linear: our time at 100 <= 10 times our time at 10).
# Each command runs BENCH_RUNS times (default 5), alternating, and the best
# wall time counts.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-bench-verify
runs=${BENCH_RUNS:-5}

. "$root/scripts/lib/bench.sh"
bench_build "$build" 4 sellora-cli
cli=$build/bin/sellora-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/sellora-bench-verify-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

bench_credential

# signed SIZE COUNT FILE: a PDF of about SIZE bytes signed COUNT times.
signed() {
  python3 "$root/scripts/lib/make_bench_pdf.py" "$1" src.pdf
  local input=src.pdf
  for i in $(seq 1 "$2"); do
    "$cli" firmar --p12 bench.p12 --contrasena-desde pass --sello invisible \
      --salida "s$i.pdf" "$input" >/dev/null
    [ "$input" = src.pdf ] || rm -f "$input"
    input=s$i.pdf
  done
  rm -f src.pdf
  mv "$input" "$3"
}

# best SECONDS-VAR COMMAND...: the least wall time of the command over the runs.
once() {
  local start end
  start=$(now_ns)
  "$@" >/dev/null 2>&1 || true
  end=$(now_ns)
  echo $(( end - start ))
}

measure() {
  local file=$1 label=$2
  local ours=0 theirs=0 t
  # The first reads warm the page cache for both.
  "$cli" verificar --confianza cert.pem "$file" >/dev/null 2>&1 || true
  pdfsig "$file" >/dev/null 2>&1 || true
  for _ in $(seq 1 "$runs"); do
    t=$(once "$cli" verificar --confianza cert.pem "$file")
    if [ "$ours" -eq 0 ] || [ "$t" -lt "$ours" ]; then ours=$t; fi
    t=$(once pdfsig "$file")
    if [ "$theirs" -eq 0 ] || [ "$t" -lt "$theirs" ]; then theirs=$t; fi
  done
  # The verdicts must agree, or the figure means nothing.
  local valid
  valid=$("$cli" verificar --confianza cert.pem --json "$file" | grep -o '"veredicto": "valida"' | wc -l)
  local pdfsig_valid
  pdfsig_valid=$(pdfsig "$file" 2>/dev/null | grep -c "Signature is Valid." || true)
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
  printf '%-22s sellora %8.1f ms   pdfsig %8.1f ms   ratio %s   (valid: sellora %s, pdfsig %s)\n' \
    "$label" "$(awk -v n="$ours" 'BEGIN { print n / 1e6 }')" \
    "$(awk -v n="$theirs" 'BEGIN { print n / 1e6 }')" "$ratio" "$valid" "$pdfsig_valid"
  eval "$3=$ratio"
}

# best COMMAND...: the least wall time of the command over the runs, in ns.
best() {
  local least=0 t
  "$@" >/dev/null 2>&1 || true
  for _ in $(seq 1 "$runs"); do
    t=$(once "$@")
    if [ "$least" -eq 0 ] || [ "$t" -lt "$least" ]; then least=$t; fi
  done
  echo "$least"
}
ms() { awk -v n="$1" 'BEGIN { printf "%.1f", n / 1e6 }'; }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

signed $((1 << 20)) 1 one.pdf
signed $((100 << 20)) 3 three.pdf
measure one.pdf "1 MB, 1 firma" small
measure three.pdf "100 MB, 3 firmas" large
echo "ratio sellora/pdfsig: 1 MB ${small}, 100 MB ${large} (objetivo <= 1)"

ours=$(best "$cli" verificar --confianza cert.pem three.pdf)
dgst=$(best openssl dgst -sha256 three.pdf)
echo "100 MB, 3 firmas: sellora $(ms "$ours") ms, openssl dgst -sha256 $(ms "$dgst") ms, ratio $(ratio_of "$ours" "$dgst") (objetivo <= 1.2)"

# Many signatures on one small page: each later signature is a revision to
# compare with every earlier one.
python3 "$root/scripts/lib/make_bench_pdf.py" $((16 << 10)) many0.pdf
done_signatures=0
declare -A at
for n in 10 50 100; do
  while [ "$done_signatures" -lt "$n" ]; do
    next=$((done_signatures + 1))
    "$cli" firmar --p12 bench.p12 --contrasena-desde pass --sello invisible \
      --salida "many$next.pdf" "many$done_signatures.pdf" >/dev/null
    rm -f "many$done_signatures.pdf"
    done_signatures=$next
  done
  cp "many$n.pdf" "n$n.pdf"
  ours=$(best "$cli" verificar --confianza cert.pem "n$n.pdf")
  mutool_t=$(best mutool sign -v "n$n.pdf")
  pdfsig_t=$(best pdfsig "n$n.pdf")
  at[$n]=$ours
  valid=$("$cli" verificar --confianza cert.pem --json "n$n.pdf" | grep -o '"veredicto": "valida"' | wc -l)
  printf '%3d firmas: sellora %7.1f ms   mutool %7.1f ms   pdfsig %7.1f ms   sellora/mutool %s   sellora/pdfsig %s   (valid: %s)\n' \
    "$n" "$(ms "$ours")" "$(ms "$mutool_t")" "$(ms "$pdfsig_t")" "$(ratio_of "$ours" "$mutool_t")" \
    "$(ratio_of "$ours" "$pdfsig_t")" "$valid"
  [ "$n" -eq 100 ] && many_ratio=$(ratio_of "$ours" "$mutool_t")
done
echo "100 firmas: sellora/mutool ${many_ratio} (objetivo <= 0.5); crecimiento 10 -> 100: $(ratio_of "${at[100]}" "${at[10]}") (objetivo <= 10, lineal)"
