#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/build.sh DIR [cmake options...]: configure DIR with the given options
# and build it. The configure step runs every time (cheap with a cache), so
# options given now always win over those of an earlier run.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "${SELLORA_JOBS:-$(nproc)}"
