#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes docs/screenshots/dlg_firmar.png and docs/screenshots/pin_dialog.png
# from the real dialogs. Usage: make_screenshots.sh <build dir>
# Uses $DISPLAY when set, else starts its own Xvfb on :53.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:?usage: make_screenshots.sh <build dir>}
bin=$build/bin/dialog_shots
[ -x "$bin" ] || bin=$build/tests/app/shots/dialog_shots
out=$root/docs/screenshots
mkdir -p "$out"
# The certificate dialog previews its stamp on the start-up guide.
document=$build/bin/Sellora.pdf
[ -f "$document" ] || document=""

xvfb=""
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :53 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=:53
  sleep 1
fi
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

# shot <mode> <window title> <png> [text to type]
shot() {
  "$bin" "$1" ${document:+"$document"} &
  app=$!
  local wid
  # The dialog, not GTK's hidden leader window of the same name.
  wid=$(xdotool search --sync --onlyvisible --name "$2" | tail -n 1)
  sleep 0.5
  if [ -n "${4:-}" ]; then
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    xdotool type --delay 30 "$4"
    sleep 0.3
  fi
  import -window "$wid" "$out/$3"
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=""
}

shot firmar "Seleccione el certificado de firma" dlg_firmar.png
document=""
shot pin "PIN del DNI" pin_dialog.png 123456
echo "written: $out/dlg_firmar.png $out/pin_dialog.png"
