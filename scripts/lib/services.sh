# SPDX-License-Identifier: GPL-3.0-or-later
# Services the tests need: one Xvfb display and pcscd with the virtual
# reader driver. Sourced by scripts/test.sh; each start records the pid of
# the process it started, and each stop ends only that process.

SELLORA_XVFB_PID=""

# Runs a daemon without the descriptors of this shell beyond 0-2: a lock the
# caller holds (flock) must not live on in a daemon left behind by a killed
# run. Call it only in the background (`spawn_bare CMD ... &`): it replaces
# the shell it runs in, so that $! is the daemon's own pid.
spawn_bare() {
  local fd
  for fd in /proc/$BASHPID/fd/*; do
    fd=${fd##*/}
    case $fd in 0|1|2|*[!0-9]*) continue ;; esac
    eval "exec $fd>&-"
  done 2>/dev/null
  exec "$@"
}

# Xvfb chooses a free display itself and writes its number once it accepts
# connections (-displayfd). Probing the lock files first raced: two runs
# starting together chose the same number, the second server quit, and both
# runs' tests then typed and clicked into each other's windows.
# start_xvfb [WIDTHxHEIGHT]: a screen of 1280x1024 unless told otherwise.
start_xvfb() {
  local out n="" size=${1:-1280x1024}
  out=$(mktemp "${TMPDIR:-/tmp}/sellora-xvfb.XXXXXX") || return 1
  spawn_bare Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp >"$out" 2>/dev/null &
  SELLORA_XVFB_PID=$!
  for _ in $(seq 1 100); do
    # The number is complete once its line is.
    if [ "$(wc -l <"$out")" -ge 1 ]; then
      n=$(head -n 1 "$out")
      break
    fi
    kill -0 "$SELLORA_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$out"
  case $n in
    ''|*[!0-9]*)
      echo "services: Xvfb did not start" >&2
      stop_xvfb
      return 1 ;;
  esac
  export DISPLAY=":${n}"
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "services: Xvfb on ${DISPLAY} does not answer" >&2
    stop_xvfb
    return 1
  fi
}

stop_xvfb() {
  if [ -n "$SELLORA_XVFB_PID" ]; then
    kill "$SELLORA_XVFB_PID" 2>/dev/null || true
    wait "$SELLORA_XVFB_PID" 2>/dev/null || true
    SELLORA_XVFB_PID=""
  fi
}

# pcscd and the virtual readers live in their own file.
if [ -f "$(dirname "${BASH_SOURCE[0]}")/pcscd.sh" ]; then
  . "$(dirname "${BASH_SOURCE[0]}")/pcscd.sh"
fi
declare -F start_pcscd >/dev/null || start_pcscd() { :; }
declare -F stop_pcscd >/dev/null || stop_pcscd() { :; }

start_services() { start_xvfb; start_pcscd; }
stop_services() { stop_pcscd; stop_xvfb; }
