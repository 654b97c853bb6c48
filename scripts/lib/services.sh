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

start_xvfb() {
  local n=99
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  spawn_bare Xvfb ":${n}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  SELLORA_XVFB_PID=$!
  export DISPLAY=":${n}"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "services: Xvfb did not start on ${DISPLAY}" >&2
  return 1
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
