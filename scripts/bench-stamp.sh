#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/bench-stamp.sh [ROUNDS] [PAGES] [REVISION]: the stamp on every page
# of a long document, in one run.
#
# A document of PAGES (default 500) A4 pages of text down to the bottom
# margin is signed by sellora-cli with `--sello todas`: each page's ink,
# rendered by pdftoppm, decides where its stamp goes. Each round also signs
# it invisibly (the floor: all the work but the stamps) and renders the ink
# alone both ways: one pdftoppm run over every page, as Sellora does, and one
# run per page, as it did before. With REVISION (a commit or tag), the
# sellora-cli of that revision is built as well and signs the same document
# in the same rounds: before and after. ROUNDS (default 3) alternations;
# each line prints the median with [min-max] and its ratio to ours. The
# machine may be shared: compare figures of one run only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-3}
pages=${2:-500}
revision=${3:-}
build=$root/build-bench-stamp

. "$root/scripts/lib/bench.sh"
bench_build "$build" 8 sellora-cli
cli=$build/bin/sellora-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/sellora-bench-XXXXXX")
cleanup() {
  [ -n "$revision" ] && git -C "$root" worktree remove --force "$work/before" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

before=""
if [ -n "$revision" ]; then
  git -C "$root" worktree add --detach "$work/before" "$revision" >/dev/null 2>&1
  (root=$work/before bench_build "$work/build-before" 8 sellora-cli)
  before=$work/build-before/bin/sellora-cli
fi

cd "$work"
bench_credential
python3 "$root/scripts/lib/make_text_pdf.py" "$pages" doc.pdf

# seconds_of COMMAND...: the command's wall-clock seconds, "-" when it fails.
seconds_of() {
  local start
  start=$(now_ns)
  if "$@" >/dev/null 2>&1; then
    awk -v a="$start" -v b="$(now_ns)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'
  else
    echo "-"
  fi
}

sign() { rm -f out.pdf; "$1" firmar --p12 bench.p12 --contrasena-desde pass --salida out.pdf "${@:2}" doc.pdf; }
ink_one_run() { pdftoppm -q -r 36 -gray -cropbox -f 1 -l "$pages" doc.pdf >/dev/null; }
ink_per_page() {
  local p
  for ((p = 1; p <= pages; p++)); do
    pdftoppm -q -r 36 -gray -cropbox -singlefile -f "$p" -l "$p" doc.pdf >/dev/null || return 1
  done
}

declare -a all=() old=() floor=() one=() each=()
for ((r = 1; r <= rounds; r++)); do
  all+=("$(seconds_of sign "$cli" --sello todas)")
  [ -n "$before" ] && old+=("$(seconds_of sign "$before" --sello todas)")
  floor+=("$(seconds_of sign "$cli")")
  one+=("$(seconds_of ink_one_run)")
  each+=("$(seconds_of ink_per_page)")
done

ratio() { awk -v a="${1%% *}" -v b="${2%% *}" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2f", a / b; else print "-" }'; }

ours=$(stats "${all[@]}")
echo "bench-stamp: $pages pages, $rounds rounds (seconds, median [min-max]; ratio to --sello todas now)"
printf '  %-44s %s\n' "firmar --sello todas (now)" "$ours"
if [ -n "$before" ]; then
  b=$(stats "${old[@]}")
  printf '  %-44s %s  x%s\n' "firmar --sello todas ($revision)" "$b" "$(ratio "$b" "$ours")"
fi
f=$(stats "${floor[@]}")
printf '  %-44s %s  x%s\n' "firmar, invisible (floor)" "$f" "$(ratio "$f" "$ours")"
o=$(stats "${one[@]}")
e=$(stats "${each[@]}")
printf '  %-44s %s\n' "ink: one pdftoppm run for all pages" "$o"
printf '  %-44s %s  x%s of one run\n' "ink: one pdftoppm run per page" "$e" "$(ratio "$e" "$o")"
