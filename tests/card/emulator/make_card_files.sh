#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# make_card_files.sh DIR: test keys and certificates for the emulated DNIe,
# made fresh with the real openssl (RSA 2048, names with accents and Ñ as
# UTF8String). Writes into a temporary folder and renames it into place, so
# concurrent callers never see half a set. Never commit the output.
set -euo pipefail
out=$1
[ -f "$out/ready" ] && exit 0
parent=$(dirname "$out")
mkdir -p "$parent"
work=$(mktemp -d "$parent/.card-files.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }

cat > ext.cnf <<'CNF'
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[sign]
basicConstraints = critical, CA:FALSE
keyUsage = critical, nonRepudiation
[auth]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
CNF

key ca.key
key sign.key
key auth.key
key other.key
openssl req -new -x509 -utf8 -nameopt utf8 -key ca.key -days 3650 -set_serial 0x1A2B \
  -subj "/C=ES/O=DIRECCIÓN GENERAL DE LA POLICÍA/OU=DNIE/CN=AC RAÍZ DNIE PRUEBAS" \
  -extensions ca -config <(printf '[req]\ndistinguished_name=dn\n[dn]\n'; cat ext.cnf) \
  -out ca.pem
issue() {  # name serial subject extension
  openssl req -new -utf8 -key "$1.key" -subj "$3" -out "$1.csr"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -set_serial "$2" -days 1825 \
    -extfile ext.cnf -extensions "$4" -out "$1.pem" 2>/dev/null
}
holder="/C=ES/SN=PEÑA MUÑOZ/GN=JOSÉ ÁNGEL/serialNumber=12345678Z"
issue sign 0x0D1E01 "$holder/CN=PEÑA MUÑOZ, JOSÉ ÁNGEL (FIRMA)" sign
issue auth 0x0D1E02 "$holder/CN=PEÑA MUÑOZ, JOSÉ ÁNGEL (AUTENTICACIÓN)" auth
for c in ca sign auth; do openssl x509 -in "$c.pem" -outform DER -out "$c.der"; done
rm -f ./*.csr ca.key ext.cnf
chmod 600 ./*.key
touch ready
cd /
mv -T "$work" "$out" 2>/dev/null || true   # another caller may have won the race
