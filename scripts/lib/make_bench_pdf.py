#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# make_bench_pdf.py SIZE_BYTES FILE: a PDF of about SIZE bytes, one page showing
# one uncompressed image; classic cross-reference table. For the benchmarks.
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
