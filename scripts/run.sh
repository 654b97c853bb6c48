#!/usr/bin/env bash
# Installs what is missing, builds Sellora and starts it on its start-up
# sample. Without a display it shows the main job on the command line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DSELLORA_TESTS=OFF
bin=build/bin
if [ -x "$bin/sellora" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$bin/sellora" "$@"
fi
echo "Sellora: no hay pantalla (DISPLAY); se muestra lo construido:"
ls "$bin"
