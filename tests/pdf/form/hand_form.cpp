// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/pdf/form/hand_form.h"

#include "tests/pdf/sign/pdf_builder.h"

namespace handform {
namespace {

std::string Rect(const PageBox& box) {
  // The cast drops any fraction, so boxes need whole coordinates: kNombre gives "[100 700 320
  // 720]".
  auto n = [](double v) { return std::to_string(static_cast<int>(v)); };
  return "[" + n(box.x0) + " " + n(box.y0) + " " + n(box.x1) + " " + n(box.y1) + "]";
}

std::string Stream(const std::string& dict, const std::string& data) {
  // /Length counts the data alone, not the newline before endstream: the square below gives 16,
  // the empty stream 0.
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

}  // namespace

// Both strings are pasted in as they come: extraFields must end in a space, or its last "R" runs
// into "21 0 R".
Bytes Make(const std::string& extraCatalog, const std::vector<std::pair<int64_t, std::string>>& extraObjects,
           const std::string& extraFields) {
  testpdf::PdfOptions options;
  options.catalogExtra = " /AcroForm 20 0 R" + extraCatalog;
  // Widgets only. 21 and 24 are parents with no box of their own, so they stand in /Fields and
  // reach 22, 25 and 26 through /Kids.
  options.pageExtra = " /Annots [22 0 R 23 0 R 25 0 R 26 0 R 27 0 R 28 0 R 29 0 R 31 0 R]";
  const std::string widget = "/Type /Annot /Subtype /Widget /F 4 /P 4 0 R ";
  // The "on" look, an 8 by 8 square inside a 2 unit margin; both radio buttons and the checkbox
  // share it, and `empty` as their /Off.
  const std::string box = Stream("/Type /XObject /Subtype /Form /BBox [0 0 12 12]", "0 g 2 2 8 8 re f");
  const std::string empty = Stream("/Type /XObject /Subtype /Form /BBox [0 0 12 12]", "");
  // Field flags are sums of bits: 49152 is 32768 (radio) plus 16384 (no toggle to off). The comb
  // flag on 23 needs its /MaxLen: 180 units over 9 cells is 20 each. 22 has no /DA, so it takes
  // the form's, where size 0 means auto-sized text.
  options.extraObjects = {
      {20, "<< /Fields [" + extraFields +
               "21 0 R 23 0 R 24 0 R 27 0 R 28 0 R 29 0 R 31 0 R] /DA (/Helv 0 Tf 0 g) "
               "/DR << /Font << /Helv 30 0 R >> >> >>"},
      {21, "<< /T (datos) /Kids [22 0 R] >>"},
      {22, "<< " + widget + "/Parent 21 0 R /T (nombre) /FT /Tx /Rect " + Rect(kNombre) + " /MaxLen 40 >>"},
      {23, "<< " + widget + "/T (dni) /FT /Tx /Ff 16777216 /MaxLen 9 /Rect " + Rect(kDni) +
               " /MK << /BC [0 0 0] >> /DA (/Helv 12 Tf 0 0 1 rg) >>"},
      {24, "<< /T (sexo) /FT /Btn /Ff 49152 /V /Off /Kids [25 0 R 26 0 R] >>"},
      {25, "<< " + widget + "/Parent 24 0 R /Rect " + Rect(kSexoM) +
               " /AS /Off /AP << /N << /M 40 0 R /Off 41 0 R >> >> >>"},
      {26, "<< " + widget + "/Parent 24 0 R /Rect " + Rect(kSexoF) +
               " /AS /Off /AP << /N << /F 40 0 R /Off 41 0 R >> >> >>"},
      {27, "<< " + widget + "/T (acepto) /FT /Btn /V /Off /AS /Off /Rect " + Rect(kAcepto) +
               " /AP << /N << /Si 40 0 R /Off 41 0 R >> >> /AA << /U << /S /JavaScript /JS "
               "(app.alert\\(1\\)) >> >> >>"},
      {28, "<< " + widget + "/T (expediente) /FT /Tx /Ff 1 /V (EXP-1) /Rect [100 540 250 560] >>"},
      {29, "<< " + widget + "/T (provincia) /FT /Ch /Opt [(Madrid) (Sevilla) [(VLC) (Valencia)]] /Rect " +
               Rect(kProvincia) + " /DA (/Helv 10 Tf 0 g) >>"},
      {30, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"},
      {31, "<< " + widget + "/T (notas) /FT /Tx /Ff 4098 /Rect " + Rect(kNotas) + " /DA (/Helv 9 Tf 0 g) >>"},
      {40, box},
      {41, empty},
  };
  // Numbers 20 to 31, 40 and 41 are taken above; an extra object must use another or it defines
  // one twice.
  for (const auto& object : extraObjects) options.extraObjects.push_back(object);
  return testpdf::MakePdf(options);
}

}  // namespace handform
