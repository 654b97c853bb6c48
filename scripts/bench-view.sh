#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/bench-view.sh [BUILD_DIR] [RUNS]: under X (its own Xvfb when no
# DISPLAY is set), the time from starting `sellora FILE` to the first page
# painted, and of one page change (Page Down), for a 1-page A4 text document
# and a 50-page one; beside it, in the same run, the time pdftoppm alone
# takes for the same page at the same width. Medians of RUNS (default 5).
# Last line: view first_page_ms=... pdftoppm_ms=... overhead_ms=...
# (the larger overhead of the two documents).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
bin=$build/bin
for tool in sellora make_sample_pdf; do
  [ -x "$bin/$tool" ] || { echo "falta $bin/$tool: construya primero (scripts/build.sh $build)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  exec 3<> "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$work/display")"
fi
export GSETTINGS_BACKEND=memory
# Settings of this run only: a saved window size would change the widths.
export XDG_CONFIG_HOME="$work/config"

"$bin/make_sample_pdf" "$work/una.pdf" --paginas 1
"$bin/make_sample_pdf" "$work/cincuenta.pdf" --paginas 50
# The page view's render width in the window's default size (900 wide):
# page area 900 - 2 * 14 - 2 * 14 - 12 = 832, already a multiple of 16.
width=832

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Waits for the n-th trace line of a log and prints its epoch_ms. The time
# is the one the program wrote when it painted, so how often this looks does
# not change the figure; looking seldom keeps the greps off the CPU the
# program starts on. The line comes from the first frame that shows the page.
trace_ms() {
  local log=$1 n=$2 tries=${3:-1000}
  for _ in $(seq "$tries"); do
    local line
    line=$(grep -m "$n" 'sellora-trace page_painted' "$log" | sed -n "${n}p" || true)
    if [ -n "$line" ]; then sed -E 's/.*epoch_ms=([0-9]+).*/\1/' <<<"$line"; return; fi
    sleep 0.03
  done
  [ "$tries" -lt 1000 ] || { echo "sin traza de pintado en $log:" >&2; cat "$log" >&2; }
  return 1
}

measure_view() {
  local pdf=$1 pages=$2
  first=() change=()
  for run in $(seq "$runs"); do
    local log=$work/trace_$run.log
    local t0
    t0=$(now_ms)
    SELLORA_TRACE=1 "$bin/sellora" "$pdf" 2>"$log" &
    pid=$!
    local painted
    painted=$(trace_ms "$log" 1)
    first+=($((painted - t0)))
    if [ "$pages" -gt 1 ]; then measure_page_change "$log"; fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
  done
  first_ms=$(printf '%s\n' "${first[@]}" | median)
  change_ms=n/a
  if [ "${#change[@]}" -gt 0 ]; then change_ms=$(printf '%s\n' "${change[@]}" | median); fi
}

measure_page_change() {
  local log=$1 wid painted
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name 'Sellora$' | head -n1)
  # Without a window manager the keyboard follows a click into the window.
  xdotool windowfocus --sync "$wid" mousemove --window "$wid" 450 400 click 1
  # Right after mapping, GTK may drop a key; send again until one lands and
  # time the one that did.
  local t1 attempt
  for attempt in $(seq 10); do
    t1=$(now_ms)
    xdotool key Next
    painted=$(trace_ms "$log" 2 34) && break
  done
  [ -n "$painted" ] || { echo "la pagina no cambio con Av Pag" >&2; exit 1; }
  change+=($((painted - t1)))
}

measure_pdftoppm() {
  local pdf=$1 times=()
  for _ in $(seq "$runs"); do
    local t0
    t0=$(now_ms)
    pdftoppm -q -cropbox -singlefile -jpeg -jpegopt quality=90 -f 1 -l 1 -scale-to-x "$width" -scale-to-y -1 \
      "$pdf" "$work/page" 2>/dev/null
    times+=($(($(now_ms) - t0)))
  done
  rm -f "$work/page.jpg"
  pdftoppm_ms=$(printf '%s\n' "${times[@]}" | median)
}

worst_first=0 worst_tool=0 worst_overhead=-1
for doc in una:1 cincuenta:50; do
  pages=${doc#*:} doc=${doc%%:*}
  measure_view "$work/$doc.pdf" "$pages"
  measure_pdftoppm "$work/$doc.pdf"
  overhead=$((first_ms - pdftoppm_ms))
  echo "view $doc.pdf first_page_ms=$first_ms page_change_ms=$change_ms pdftoppm_ms=$pdftoppm_ms overhead_ms=$overhead"
  if [ "$overhead" -gt "$worst_overhead" ]; then
    worst_first=$first_ms worst_tool=$pdftoppm_ms worst_overhead=$overhead
  fi
done
echo "view first_page_ms=$worst_first pdftoppm_ms=$worst_tool overhead_ms=$worst_overhead"
