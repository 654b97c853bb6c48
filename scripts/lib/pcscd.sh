# SPDX-License-Identifier: GPL-3.0-or-later
# pcscd with two virtual (vpcd) readers for the card tests. Sourced by
# scripts/lib/services.sh. The configuration lives in a folder of our own
# (pcscd -c), so nothing under /etc is changed; only the pcscd started here
# is stopped, by its pid.
#
# vpcd gives every reader two slots, on its port and the next one, so the
# readers are four: "Sellora Virtual Smart Card 00 00" (port P, classifies as
# contact) and "... 00 01" (P+1), "Sellora Virtual PICC 00 00" (P+2,
# contactless) and "... 00 01" (P+3). P is $SELLORA_VPCD_PORT or 35963.
# The emulated card (tests/card/emulator) connects to one of these ports.

SELLORA_PCSCD_PID=""
SELLORA_PCSCD_CONF=""

_pcscd_running() {
  local pid
  pid=$(cat /run/pcscd/pcscd.pid 2>/dev/null) || return 1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

start_pcscd() {
  local port=${SELLORA_VPCD_PORT:-35963}
  export SELLORA_VPCD_PORT=$port
  if ! command -v pcscd >/dev/null 2>&1; then
    echo "services: pcscd is not installed; card tests will fail" >&2
    return 0
  fi
  if _pcscd_running; then
    echo "services: a pcscd is already running (pid $(cat /run/pcscd/pcscd.pid)); using it" >&2
    return 0
  fi
  local driver
  driver=$(ls /usr/lib/pcsc/drivers/serial/libifdvpcd.so 2>/dev/null || true)
  if [ -z "$driver" ]; then
    echo "services: vsmartcard-vpcd is not installed; card tests will fail" >&2
    return 0
  fi
  SELLORA_PCSCD_CONF=$(mktemp -d "${TMPDIR:-/tmp}/sellora-pcscd.XXXXXX")
  # The driver keeps its slots in globals indexed by slot number, so two
  # readers served by one loaded copy overwrite each other; a second copy of
  # the file is loaded separately and gives the second reader its own state.
  cp "$(readlink -f "$driver")" "$SELLORA_PCSCD_CONF/libifdvpcd-picc.so"
  # pcscd reads every file of its configuration folder: only the conf there.
  mkdir "$SELLORA_PCSCD_CONF/reader.conf.d"
  cat > "$SELLORA_PCSCD_CONF/reader.conf.d/sellora-vpcd" <<CONF
FRIENDLYNAME "Sellora Virtual Smart Card"
DEVICENAME   /dev/null:$port
LIBPATH      $driver

FRIENDLYNAME "Sellora Virtual PICC"
DEVICENAME   /dev/null:$((port + 2))
LIBPATH      $SELLORA_PCSCD_CONF/libifdvpcd-picc.so
CONF
  spawn_bare pcscd --foreground --config "$SELLORA_PCSCD_CONF/reader.conf.d" >"$SELLORA_PCSCD_CONF/pcscd.log" 2>&1 &
  SELLORA_PCSCD_PID=$!
  for _ in $(seq 1 100); do
    if [ -S /run/pcscd/pcscd.comm ] && grep -q . /run/pcscd/pcscd.pid 2>/dev/null; then
      return 0
    fi
    kill -0 "$SELLORA_PCSCD_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "services: pcscd did not start:" >&2
  cat "$SELLORA_PCSCD_CONF/pcscd.log" >&2 || true
  return 1
}

stop_pcscd() {
  if [ -n "$SELLORA_PCSCD_PID" ]; then
    kill "$SELLORA_PCSCD_PID" 2>/dev/null || true
    wait "$SELLORA_PCSCD_PID" 2>/dev/null || true
    SELLORA_PCSCD_PID=""
  fi
  if [ -n "$SELLORA_PCSCD_CONF" ]; then
    rm -rf "$SELLORA_PCSCD_CONF"
    SELLORA_PCSCD_CONF=""
  fi
}
