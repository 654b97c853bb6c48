// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PDFs written by the programs people sign documents from (TeX, LibreOffice,
// Chromium, a scanner's image PDF, OCRmyPDF, pdf-lib), made at test time from
// small sources the test writes, once per test binary run.
#include <ostream>
#include <string>

namespace producers {

enum class Producer {
  PdfTeX,      // pdflatex: object streams + a cross-reference stream
  LuaTeX,      // lualatex: the same, another writer
  PdfLib,      // pdf-lib's default save(): object streams
  Scan,        // an image PDF (img2pdf) with a CropBox inset from the MediaBox
  OcrMyPdf,    // the scan with OCRmyPDF's text layer, PDF/A-2b, object streams
  Writer,      // LibreOffice Writer, classic table
  WriterPdfA,  // LibreOffice's PDF/A-2b export
  WriterForm,  // a Writer form: fields and /NeedAppearances true
  // Empty forms to fill: pdfLaTeX hyperref (text fields without appearances,
  // one with /MaxLen, a checkbox, an editable combo box), and LibreOffice
  // Writer (a text field with a placeholder appearance, a checkbox, a list box).
  PdfTeXForm,
  WriterFields,
  Chromium,        // chromium --headless --print-to-pdf
  WriterFullPage,  // Writer, A4 with 2 cm margins, text down to the bottom margin
};

struct Made {
  std::string path;     // the PDF, when made
  std::string missing;  // the tool that is not installed, when one is not
  std::string error;    // what the tool said when it failed
};

// The producer's PDF, made on the first call of the binary and kept for its
// run. `missing` set: the tool is absent (a skip on a developer's machine, a
// failure under CI); `error` set: the tool ran and failed.
const Made& Make(Producer producer);

// A short name for test names and messages: "pdfTeX", "LibreOffice-PDFA", ...
std::string Name(Producer producer);
// For GoogleTest's messages about parameterised tests.
inline void PrintTo(Producer producer, std::ostream* out) { *out << Name(producer); }

}  // namespace producers
