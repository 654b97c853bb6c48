#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package sellora_<version>_amd64.deb into dist/ and checks
# it with lintian. A release build of its own (build-deb/), with Debian's
# hardening flags, and no tests or benchmarks.
# Usage: scripts/package.sh [OUTPUT_DIR]   (default: dist)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-dist}")

bash scripts/setup.sh

# The flags Debian's own packages are built with (fortify, stack protector,
# relro and bindnow).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags=$(dpkg-buildflags --get CFLAGS)
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DSELLORA_TESTS=OFF -DSELLORA_BENCH=OFF \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-deb -j "${SELLORA_JOBS:-4}"
mkdir -p "$out"
(cd build-deb && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls -t "$out"/sellora_*_amd64.deb | head -n 1)
echo "package: $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends

# Errors fail the script; the warnings and notes that stay are explained in
# the README ("The Debian package").
lintian --fail-on error --info "$deb"
echo "lintian: no errors"
