#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/stamp.h"
#include "pdf/sign/update_writer.h"
#include "tests/pdf/sign/pdf_builder.h"

namespace {

using testpdf::MakePdf;
using testpdf::PdfOptions;
using testpdf::PdfPageObject;

SourcePdf LoadOrDie(const Bytes& bytes) {
  SourcePdf pdf;
  std::string error;
  if (!LoadSourcePdfBytes(bytes, "doc.pdf", pdf, error)) ADD_FAILURE() << error;
  return pdf;
}

// Object numbers in the order their headers ("N G obj" lines) appear in an update.
std::vector<int64_t> ObjectOrder(const std::string& text) {
  std::vector<int64_t> order;
  for (size_t at = text.find(" obj\n"); at != std::string::npos; at = text.find(" obj\n", at + 1)) {
    const size_t line = text.rfind('\n', at);
    const size_t start = line == std::string::npos ? 0 : line + 1;
    order.push_back(std::stoll(text.substr(start, at - start)));
  }
  return order;
}

// The body of object `number` as written in the update.
std::string UpdatedBody(const std::string& text, int64_t number) {
  const std::string header = "\n" + std::to_string(number) + " 0 obj\n";
  const size_t start = ("\n" + text).find(header);
  if (start == std::string::npos) return "";
  const size_t body = start + header.size() - 1;
  return text.substr(body, text.find("\nendobj\n", body) - body);
}

TEST(ParsePageList, ReadsNumbersAndRangesLikeTheDialog) {
  struct Case {
    const char* text;
    std::vector<size_t> pages;
  } cases[] = {
      {"1, 3, 5-8", {0, 2, 4, 5, 6, 7}},
      {"8-5", {}},
      {"2-100", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"1 2", {0, 1}},
      {"1;2", {0, 1}},
      {"0-3", {2}},
      {"5-", {}},
      {"2,5-", {1}},
      {"3,3,3", {2}},
      {"11", {}},
      {"abc\t-4", {3}},
      {"007", {6}},
      {"1-99999999999999999999999999", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"99999999999999999999999999-2", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePageList(c.text, 10), c.pages) << c.text;
}

TEST(SelectStampPages, ModesAndTheWarningForAnEmptyList) {
  struct Case {
    StampPlacement placement;
    size_t pageCount;
    std::vector<size_t> pages;
    std::string warning;
  } cases[] = {
      {{StampMode::FirstPage, ""}, 1, {0}, ""},
      {{StampMode::LastPage, ""}, 1, {0}, ""},
      {{StampMode::LastPage, ""}, 4, {3}, ""},
      {{StampMode::AllPages, ""}, 3, {0, 1, 2}, ""},
      {{StampMode::ListedPages, "2-3"}, 3, {1, 2}, ""},
      {{StampMode::ListedPages, "11"}, 10, {},
       "stampList \"11\" no contiene indices validos para este documento (10 paginas); se usa firma invisible."},
      {{StampMode::ListedPages, ""}, 10, {}, ""},
      {{StampMode::Invisible, "1"}, 10, {}, ""},
      {{static_cast<StampMode>(9), "1"}, 10, {}, ""},
  };
  for (const Case& c : cases) {
    const PageSelection selection = SelectStampPages(c.placement, c.pageCount);
    EXPECT_EQ(selection.pages, c.pages) << static_cast<int>(c.placement.mode) << c.placement.pages;
    EXPECT_EQ(selection.warning, c.warning);
  }
}

TEST(PlaceStamp, StacksUpwardAndGivesUpBelowTheTop) {
  // Numbers go through the locale-free formatter; a Spanish locale changes nothing.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_ALL, "es_ES.UTF-8");
  struct Case {
    const char* page;
    int slot;
    const char* rect;
  } cases[] = {
      {" /MediaBox [0 0 595 842]", 0, "[50 40 210 72]"},
      {" /MediaBox [0 0 595 842]", 2, "[50 112 210 144]"},
      {" /MediaBox [0 0 200 100]", 0, "[50 40 210 72]"},
      {" /MediaBox [0 0 200 100]", 1, "[0 0 0 0]"},
      {" /MediaBox [0 0 200 91.5]", 0, "[0 0 0 0]"},
      {" /MediaBox [0 0 200 92.5]", 0, "[50 40 210 72]"},
      {" /MediaBox [0 100 200 0]", 0, "[50 40 210 72]"},
      {"", 21, "[0 0 0 0]"},  // no box: 822
      {"", 20, "[50 760 210 792]"},
      {" /MediaBox [0 0 a b]", 20, "[50 760 210 792]"},
      {" /MediaBox 9 0 R", 21, "[0 0 0 0]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StampRect(PlaceStamp(c.page, c.slot), 160), c.rect) << c.page << " slot " << c.slot;
  EXPECT_EQ(StampRect(PlaceStamp("", 0), 171.5), "[50 40 221.5 72]");
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(CountSignatureStamps, CountsVisibleSignatureWidgetsOfThePage) {
  const std::string first = std::to_string(PdfPageObject(0)), second = std::to_string(PdfPageObject(1));
  PdfOptions options;
  options.pages = 2;
  options.extraObjects = {
      {20, "<< /FT /Sig /P " + first + " 0 R /Rect [50 40 210 72] >>"},
      {21, "<< /FT /Sig /Rect [50 76 210 108] >>"},  // no /P: every page
      {22, "<< /FT /Sig /P " + first + " 0 R /Rect [0 0 0 0] >>"},
      {23, "<< /Subtype /Widget /Parent 24 0 R /P " + second + " 0 R /Rect [1 1 2 2] >>"},
      {24, "<< /FT /Sig /Kids [23 0 R] >>"},
      {25, "<< /Subtype /Widget /Parent 26 0 R /Rect [1 1 2 2] >>"},
      {26, "<< /FT /Tx >>"},
      {27, "<< /FT /Sig /P " + second + " 0 R /Rect [ 10 10 20 20 ] >>"},
      {28, "<< /FT /Sig /P " + second + " 0 R /Rect [20 20 10 10] >>"},
  };
  const SourcePdf pdf = LoadOrDie(MakePdf(options));
  EXPECT_EQ(CountSignatureStamps(pdf, PdfPageObject(0)), 2);
  EXPECT_EQ(CountSignatureStamps(pdf, PdfPageObject(1)), 3);
}

TEST(StampText, WidthsDatesAndTheWinAnsiName) {
  EXPECT_NEAR(EstimateTextWidth("Firmado digitalmente por:"), 84.9, 1e-9);
  EXPECT_NEAR(EstimateTextWidth("Fecha: 2025-03-14 09:30:15 UTC"), 111.6, 1e-9);
  EXPECT_NEAR(EstimateTextWidth("\xE9\x01~"), 12.0, 1e-9);
  EXPECT_EQ(StampDate("250314093015Z"), "2025-03-14 09:30:15 UTC");
  EXPECT_EQ(StampDate("25031409301"), "25031409301");

  const StampText shortName = BuildStampText("JUAN", "250314093015Z");
  EXPECT_EQ(shortName.lines[0], "Firmado digitalmente por:");
  EXPECT_EQ(shortName.lines[1], "JUAN");
  EXPECT_EQ(shortName.lines[2], "Fecha: 2025-03-14 09:30:15 UTC");
  EXPECT_EQ(shortName.width, 160);
  EXPECT_EQ(BuildStampText(std::string(100, 'M'), "").width, 420);

  const StampText accented = BuildStampText("Jos\xC3\xA9 Pe\xC3\xB1" "a \xE2\x9C\x93", "");
  EXPECT_EQ(accented.lines[1], "Jos\xE9 Pe\xF1" "a ?");
  EXPECT_EQ(StampContentStream(shortName),
            "BT /Ft0 7.5 Tf 0 0 0 rg 4 22 Td (Firmado digitalmente por:) Tj 0 -9 Td (JUAN) Tj "
            "0 -9 Td (Fecha: 2025-03-14 09:30:15 UTC) Tj ET\n");
  EXPECT_NE(StampContentStream(BuildStampText("A (B) \\", "")).find("(A \\(B\\) \\\\) Tj"),
            std::string::npos);
  const std::string content = StampContentStream(shortName);
  EXPECT_EQ(StampAppearanceBody(shortName, 33),
            "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 160 32] /Resources << /Font << "
            "/Ft0 33 0 R >> >> /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                "endstream");
  EXPECT_NE(StampFontBody().find("/Encoding /WinAnsiEncoding"), std::string::npos);
}

struct Layout {
  SourcePdf pdf;
  ObjectNumbers numbers;
  UpdateWriter writer;
};

Layout Lay(const PdfOptions& options, const std::vector<size_t>& pages) {
  Layout layout;
  layout.pdf = LoadOrDie(MakePdf(options));
  layout.numbers = AllocateObjectNumbers(layout.pdf, pages.size(), !pages.empty());
  layout.writer = BeginUpdate(layout.pdf);
  std::string reference;
  const int64_t referencePage = pages.empty() ? layout.pdf.pages.back() : layout.pdf.pages[pages[0]];
  ReadObjectDict(layout.pdf, referencePage, reference);
  AppendFieldObjects(layout.writer, layout.pdf, layout.numbers, pages, "Signature1",
                     BuildStampText("JUAN", "250314093015Z"), reference);
  return layout;
}

TEST(AppendFieldObjects, SeveralPagesShareOneAppearance) {
  PdfOptions options;
  options.pages = 3;  // objects 1 to 9; new ones from 10
  const Layout l = Lay(options, {0, 1, 2});
  const ObjectNumbers& n = l.numbers;
  ASSERT_EQ(n.widgets, (std::vector<int64_t>{12, 13, 14}));
  EXPECT_EQ(ObjectOrder(l.writer.text),
            (std::vector<int64_t>{n.font, n.appearance, 4, 12, 6, 13, 8, 14, 1, n.acroForm, n.field}));
  EXPECT_EQ(UpdatedBody(l.writer.text, 12),
            "<< /Type /Annot /Subtype /Widget /Parent 11 0 R /P 4 0 R /F 4 /Rect [50 40 210 72] "
            "/V 17 0 R /AP << /N 16 0 R >> >>");
  EXPECT_EQ(UpdatedBody(l.writer.text, n.field),
            "<< /FT /Sig /T (Signature1) /V 17 0 R /Kids [12 0 R 13 0 R 14 0 R] >>");
  EXPECT_NE(UpdatedBody(l.writer.text, 6).find("/Annots [ 13 0 R ]"), std::string::npos);
}

TEST(AppendFieldObjects, OnePageIsItsOwnWidgetAndDropsAStampThatDoesNotFit) {
  PdfOptions options;
  options.pages = 2;  // objects 1 to 7; new ones from 8
  const Layout fits = Lay(options, {1});
  EXPECT_EQ(ObjectOrder(fits.writer.text), (std::vector<int64_t>{6, 1, 8, 9, 10, 11}));
  EXPECT_EQ(UpdatedBody(fits.writer.text, 9),
            "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /Rect [50 40 210 72] /F 4 "
            "/P 6 0 R /V 12 0 R /AP << /N 11 0 R >> >>");

  options.mediaBox = "[0 0 200 100]";
  options.extraObjects = {{8, "<< /FT /Sig /Rect [50 40 210 72] >>"}};  // one stamp already there
  const Layout full = Lay(options, {0});
  const ObjectNumbers& n = full.numbers;
  EXPECT_EQ(ObjectOrder(full.writer.text), (std::vector<int64_t>{4, 1, n.acroForm, n.field}));
  EXPECT_EQ(UpdatedBody(full.writer.text, n.field),
            "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /Rect [0 0 0 0] /F 4 /P 4 0 R "
            "/V " + std::to_string(n.signature) + " 0 R >>");
}

TEST(AppendFieldObjects, InvisibleSignatureGoesOnTheLastPage) {
  PdfOptions options;
  options.pages = 2;
  options.catalogExtra = " /AcroForm << /Fields [] >>";
  const Layout l = Lay(options, {});
  EXPECT_EQ(l.numbers.acroForm, -1);
  EXPECT_EQ(ObjectOrder(l.writer.text), (std::vector<int64_t>{6, 1, 8}));
  EXPECT_EQ(UpdatedBody(l.writer.text, 8),
            "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /Rect [0 0 0 0] /F 4 /P 6 0 R "
            "/V 9 0 R >>");
}

}  // namespace
