#!/usr/bin/env bash
# Signing benchmark: PDFs of about 1 MB, 100 MB and 1 GB (classic xref, no
# object streams) and the 100 MB one rewritten by qpdf with object streams
# and a cross-reference stream (made in a temporary directory outside the
# repository) are
# signed invisibly by sellora-cli, by podofosign and by pdfsig, with the same
# RSA 2048 key. Prints one line per size, the fixed cost of the openssl round
# trip a PKCS#12 signature needs, and as its last line the 1 GB ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-bench-sign

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSELLORA_TESTS=OFF \
  -DSELLORA_BENCH=OFF >/dev/null
cmake --build "$build" --target sellora-cli -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" >/dev/null
cli=$build/bin/sellora-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/sellora-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# One RSA 2048 key for everybody: a PKCS#12 for us, PEM for podofosign, an
# NSS database for pdfsig.
openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout key.pem -out cert.pem \
  -subj "/CN=Banco de pruebas" >/dev/null 2>&1
echo "bench" > pass
openssl pkcs12 -export -name bench -inkey key.pem -in cert.pem -passout file:pass -out bench.p12
mkdir nss
certutil -N -d sql:nss --empty-password
pk12util -i bench.p12 -d sql:nss -w pass >/dev/null

# make_pdf SIZE_BYTES FILE: one page showing one uncompressed image of about
# that size; classic cross-reference table.
make_pdf() {
  python3 - "$1" "$2" <<'PY'
import sys
size, path = int(sys.argv[1]), sys.argv[2]
width = 1024
height = max(1, size // (3 * width))
length = 3 * width * height
pattern = bytes((i * 37 + 11) % 251 for i in range(1 << 20))
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
    b"/Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>",
]
content = b"q 500 0 0 700 48 71 cm /Im0 Do Q"
objects.append(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
with open(path, "wb") as out:
    out.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(out.tell())
        out.write(b"%d 0 obj\n%s\nendobj\n" % (number, body))
    offsets.append(out.tell())
    out.write(b"5 0 obj\n<< /Type /XObject /Subtype /Image /Width %d /Height %d "
              b"/ColorSpace /DeviceRGB /BitsPerComponent 8 /Length %d >>\nstream\n"
              % (width, height, length))
    left = length
    while left > 0:
        piece = pattern[: min(left, len(pattern))]
        out.write(piece)
        left -= len(piece)
    out.write(b"\nendstream\nendobj\n")
    xref = out.tell()
    out.write(b"xref\n0 6\n0000000000 65535 f \n")
    for offset in offsets:
        out.write(b"%010d 00000 n \n" % offset)
    out.write(b"trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % xref)
PY
}

# timed OUTFILE COMMAND...: runs the command under /usr/bin/time -v; sets
# seconds and peak_mib; seconds is "-" when the command failed.
timed() {
  local out=$1
  shift
  rm -f "$out"
  if /usr/bin/time -v -o time.txt "$@" >/dev/null 2>cmd.err && [ -s "$out" ]; then
    seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {
      n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; printf "%.3f", s }' time.txt)
    peak_mib=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' time.txt)
  else
    seconds="-"
    peak_mib="-"
  fi
  rm -f "$out"
}

best_of() {  # the smallest of the numeric arguments, "-" when none is numeric
  printf '%s\n' "$@" | grep -E '^[0-9.]+$' | sort -g | head -1 || true
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }

declare -A ours peers
for label in 1MB 100MB 100MB-objstm 1GB; do
  case $label in
    1MB) bytes=1000000 ;;
    100MB | 100MB-objstm) bytes=100000000 ;;
    1GB) bytes=1000000000 ;;
  esac
  make_pdf "$bytes" "in.pdf"
  if [ "$label" = 100MB-objstm ]; then
    # The same document with its objects in object streams behind a
    # cross-reference stream; the image stays uncompressed, so the size too.
    qpdf --object-streams=generate --compress-streams=n in.pdf packed.pdf
    mv packed.pdf in.pdf
  fi
  cat in.pdf >/dev/null  # every contender starts from a warm page cache

  timed out.pdf "$cli" firmar --p12 bench.p12 --contrasena-desde pass --sello invisible \
    --salida out.pdf in.pdf
  ours_s=$seconds
  ours_peak=$peak_mib
  timed out.pdf podofosign -in in.pdf -out out.pdf -cert cert.pem -pkey key.pem -digest sha256
  podofo_s=$seconds
  timed out.pdf pdfsig -add-signature -nssdir sql:nss -nick bench in.pdf out.pdf
  pdfsig_s=$seconds
  echo "sign $label ours_s=$ours_s podofosign_s=$podofo_s pdfsig_s=$pdfsig_s ours_peak_MiB=$ours_peak"
  ours[$label]=$ours_s
  peers[$label]=$(best_of "$podofo_s" "$pdfsig_s")
done

# The floor for 1 GB: read it, hash it twice, write it (warm cache).
floor_read=$( { /usr/bin/time -f %e cat in.pdf >/dev/null; } 2>&1 )
floor_hash=$( { /usr/bin/time -f %e openssl dgst -sha256 in.pdf >/dev/null; } 2>&1 )
floor_write=$( { /usr/bin/time -f %e head -c 1000000000 /dev/zero >copy.bin; } 2>&1 )
rm -f copy.bin in.pdf
floor=$(awk -v r="$floor_read" -v h="$floor_hash" -v w="$floor_write" 'BEGIN { printf "%.3f", r + 2 * h + w }')

# The fixed openssl cost per PKCS#12 signature: key extraction and signing.
head -c 2000 /dev/urandom > msg.bin
start=$(date +%s%N)
for _ in 1 2 3 4 5; do
  openssl pkcs12 -in bench.p12 -passin file:pass -nocerts -nodes -out k.pem >/dev/null 2>&1
  openssl dgst -sha256 -sign k.pem -out sig.bin msg.bin
  rm -f k.pem sig.bin
done
fixed_ms=$(( ($(date +%s%N) - start) / 5000000 ))
echo "sign openssl_fixed_ms=$fixed_ms floor_1GB_s=$floor"

echo "sign 100MB-objstm ratio_vs_100MB_classic=$(ratio "${ours[100MB-objstm]}" "${ours[100MB]}")"
echo "sign 1GB ratio_vs_best_peer=$(ratio "${ours[1GB]}" "${peers[1GB]:-0}") ours_over_floor=$(ratio "${ours[1GB]}" "$floor")"
