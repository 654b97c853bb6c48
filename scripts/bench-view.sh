#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/bench-view.sh [BUILD_DIR] [RUNS]: the page view against zathura and
# mupdf, in one run on a private Xvfb: time to the first page, one zoom step
# and a jump to page 400, on a 500-page text PDF and a 100 MB image PDF, by
# polling screenshots (scripts/lib/bench_view.py). Each line:
#   view DOC WHAT sellora=Nms(primer_cambio=N) zathura=... mupdf=... ratio_zathura=R ratio_mupdf=R
# where N is the median time until the screen shows its final state (and,
# in brackets, until it first changed). Medians of RUNS (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib/bench.sh
build=${1:-build-bench}
runs=${2:-5}
bench_build "$build" 8 sellora make_sample_pdf
for tool in zathura mupdf xwd xdotool; do
  command -v "$tool" >/dev/null || { echo "falta $tool (scripts/setup.sh lo instala)" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
echo "carga de la máquina: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 scripts/lib/bench_view.py "$build/bin" "$runs" "$work"
