#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scaled_screen.sh ROOT SELLORA PDF SHOT: opens Sellora with GDK_SCALE=2 on
# a screen of its own of 1440x900, prints the window's geometry (xdotool's
# --shell lines, in device pixels) and writes a screenshot of the whole
# screen to SHOT. Stops only what it started.
set -uo pipefail
root=$1 sellora=$2 pdf=$3 shot=$4
. "$root/scripts/lib/services.sh"
start_xvfb 1440x900 || exit 3
pid=""
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; stop_xvfb' EXIT
# Now and then (3 to 6 runs in 25 on two cores) the program cannot open this
# fresh display while the search below polls it, though xdpyinfo could: a
# program that ends before its window shows is started once more.
id=""
for _attempt in 1 2; do
  GDK_SCALE=2 "$sellora" "$pdf" &
  pid=$!
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name 'Sellora$' 2>/dev/null | head -n 1)
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$id" ] && break
  wait "$pid" 2>/dev/null
done
[ -n "$id" ] || { echo "no window"; exit 4; }
sleep 1.5  # the first page drawn
xdotool getwindowgeometry --shell "$id"
import -window root "$shot"
