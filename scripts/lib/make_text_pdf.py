#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# make_text_pdf.py PAGES FILE: a PDF of PAGES A4 pages, each filled with lines
# of Helvetica text between 2 cm margins as a word processor sets them (down
# to the bottom margin, so a corner stamp must look for a blank place);
# classic cross-reference table. For the benchmarks.
import sys

pages, path = int(sys.argv[1]), sys.argv[2]
font = 3
objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
           font: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}
kids = []
for page in range(pages):
    number = 4 + 2 * page
    kids.append(b"%d 0 R" % number)
    lines = [b"BT /F1 11 Tf 14 TL 57 771 Td"]
    for line in range(51):
        lines.append(b"(Cl\\341usula %d.%d: las partes acuerdan lo que sigue, sin reserva alguna.) '"
                     % (page + 1, line + 1))
    lines.append(b"ET")
    content = b"\n".join(lines)
    objects[number] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                       b"/Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R >>" % (font, number + 1))
    objects[number + 1] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)
objects[2] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), pages)
with open(path, "wb") as out:
    out.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = out.tell()
        out.write(b"%d 0 obj\n%s\nendobj\n" % (number, objects[number]))
    xref = out.tell()
    size = max(objects) + 1
    out.write(b"xref\n0 %d\n0000000000 65535 f \n" % size)
    for number in range(1, size):
        out.write(b"%010d 00000 n \n" % offsets[number])
    out.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref))
