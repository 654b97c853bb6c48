// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small PDF written in the test itself.
#include <string>
#include <vector>

// A PDF of the given object bodies, numbered from 1 (the first is the
// catalog), with a classic cross-reference table.
inline std::string ClassicPdf(const std::vector<std::string>& bodies) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    std::string digits = std::to_string(offset);
    pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// A small PDF both poppler and the signing engine read: `pages` pages of
// text, a classic cross-reference table.
inline std::string TinyPdf(int pages) {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    const int page = 4 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    const std::string text = "BT /F1 24 Tf 72 720 Td (Contrato, pagina " + std::to_string(i + 1) + ") Tj ET";
    bodies.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        std::to_string(page + 1) + " 0 R >>");
    bodies.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
  }
  bodies[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return ClassicPdf(bodies);
}
