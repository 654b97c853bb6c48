#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs everything Sellora needs to build, run and test on Debian.
# Idempotent: when every package is already present it only checks and returns.
# "setup.sh --sin-pruebas" (as scripts/run.sh calls it) leaves out what only
# the tests use from outside Debian (pdf-lib through npm).
set -euo pipefail
tests=yes
[ "${1:-}" = "--sin-pruebas" ] && tests=no

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev
  poppler-utils openssl qpdf libpodofo-utils mupdf-tools zlib1g-dev nettle-dev
  pcscd libpcsclite-dev pcsc-tools vsmartcard-vpcd python3 python3-virtualsmartcard
  xvfb xauth xdotool x11-utils x11-apps imagemagick
  # Accessibility tests: a private session bus, the AT-SPI registry and pyatspi.
  dbus dbus-daemon at-spi2-core libatk-adaptor python3-pyatspi gir1.2-atspi-2.0
  clang clang-format libclang-rt-14-dev
  locales fonts-dejavu-core time
  libharfbuzz-dev libfribidi-dev libfreetype-dev libfontconfig-dev zlib1g-dev fonts-droid-fallback mupdf-tools
  libnss3-tools strace
  # Key sources: p11-kit and NSS's softoken; ECDSA with nettle over GMP; the
  # token tests' SoftHSM2, OpenSC's pkcs11-tool and pkcs11-spy, p11tool.
  libp11-kit-dev libnss3 libgmp-dev softhsm2 opensc gnutls-bin
  # JSON of --campos-desde (header-only; parsed without exceptions).
  nlohmann-json3-dev
  # The licence of every file of the tree, checked as the REUSE specification says.
  reuse
  desktop-file-utils appstream librsvg2-bin man-db groff-base lintian fakeroot file dpkg-dev
  libcurl4 curl bc
  # Real producers' PDFs for the signing and stamp tests.
  texlive-latex-base texlive-fonts-recommended texlive-luatex ocrmypdf tesseract-ocr-eng img2pdf libreoffice-writer-nogui chromium
  nodejs
  # Peers of the viewer's benchmark, and its screenshots.
  zathura zathura-pdf-poppler mupdf python3-xlib
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A Spanish UTF-8 locale, so that the tests can prove numbers in PDF and CMS
# text do not follow the user's locale.
if ! locale -a 2>/dev/null | grep -qi '^es_ES\.utf-\?8$'; then
  echo "setup: generating es_ES.UTF-8"
  as_root sed -i 's/^# *\(es_ES.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^es_ES.UTF-8 UTF-8' /etc/locale.gen || echo 'es_ES.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi

[ "$tests" = yes ] || exit 0

# npm comes with some nodejs builds and is a package of its own in Debian's.
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: installing npm"
  as_root apt-get install -y -qq --no-install-recommends npm >/dev/null
fi

# pdf-lib for the signing tests, at the version its lock file pins, in the
# tests' own folder (never a global install). Reinstalled when the lock changes.
pdflib="$(cd "$(dirname "$0")/.." && pwd)/tests/pdf/sign/pdflib"
if ! cmp -s "$pdflib/package-lock.json" "$pdflib/node_modules/.sellora-lock" 2>/dev/null; then
  echo "setup: installing pdf-lib for the tests"
  (cd "$pdflib" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$pdflib/package-lock.json" "$pdflib/node_modules/.sellora-lock"
fi
