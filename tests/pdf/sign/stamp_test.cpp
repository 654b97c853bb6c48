// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/stamp.h"
#include "pdf/sign/update_writer.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/time_zone.h"

namespace {

using testpdf::MakePdf;
using testpdf::PdfOptions;
using testpdf::PdfPageObject;

// Exercises the visible signature stamp from page selection to the objects appended to a PDF: page
// lists, box layout, page geometry, existing stamps, text rows, drawing operators and field
// objects. Documents are built in memory and loaded through LoadOrDie, which records a failure but
// still returns whatever was read. For the object tests, Lay runs planning, numbering and
// appending in that order, and ObjectOrder and UpdatedBody read the update text back. Most tests
// are tables of cases whose expected numbers are exact, so a changed margin, gap or object order
// shows up as a mismatch.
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
    // The search runs backwards from the space before "obj", so it finds the newline that opens
    // the header line, not the one that ends it. An update whose first object starts at offset 0
    // has no such newline, and the start is then 0.
    const size_t line = text.rfind('\n', at);
    const size_t start = line == std::string::npos ? 0 : line + 1;
    // std::stoll stops at the first space, so "12 0" gives 12 and the generation is dropped. It
    // throws if the line does not begin with a number.
    order.push_back(std::stoll(text.substr(start, at - start)));
  }
  return order;
}

// The body of object `number` as written in the update.
std::string UpdatedBody(const std::string& text, int64_t number) {
  // The leading newline keeps a search for object 2 from matching inside "12 0 obj". Only
  // generation 0 is looked for.
  const std::string header = "\n" + std::to_string(number) + " 0 obj\n";
  const size_t start = ("\n" + text).find(header);
  if (start == std::string::npos) return "";
  // start counts in the string with one newline put in front, so 1 is taken off to index text
  // itself. For "8 0 obj\nX" the header has 9 characters and start is 0, which gives 8, the
  // position of X.
  const size_t body = start + header.size() - 1;
  return text.substr(body, text.find("\nendobj\n", body) - body);
}

// The lists count pages from 1 and the results from 0, here for a document of 10 pages. Ranges are
// cut at the last page, a reversed range gives nothing, and "5-" drops its start as well. In "0-3"
// the zero is no page and opens no range, so only page 3 remains. Numbers too long for 64 bits act
// as very large ones and must not wrap: as an end they reach page 10, as a start they select
// nothing.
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

// The warning is for a list that was filled in but matches no page. An empty list, the invisible
// mode and a mode value outside the enumeration also select nothing, but silently. In a document
// of one page the first and the last page are both index 0.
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
      {{StampMode::ListedPages, "11"},
       10,
       {},
       "la lista de páginas «11» no contiene ninguna página de este documento (10 páginas); la firma va "
       "sin sello visible."},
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

// A stamp of fixed size without fonts, so that the geometry is exact.
StampText FixedStamp() {
  StampText text;
  // The expected rectangles below follow from this size: a corner at 50,40 ends at 50 + 160 = 210
  // and 40 + 37 = 77.
  text.width = 160;
  text.height = 37;
  return text;
}

PageGeometry Page(PageBox media, int rotate = 0, PageBox crop = {}) {
  PageGeometry page;
  page.mediaBox = media;
  // The default crop box has no width and stands for "none given", so the media box is used for
  // both.
  page.cropBox = crop.width() > 0 ? crop : media;
  page.rotate = rotate;
  return page;
}

TEST(LayOutStamp, StaysInsideTheVisiblePageAsShown) {
  // Numbers go through the locale-free formatter; a Spanish locale changes nothing.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // The string from setlocale may be overwritten by the next call, so it is copied before the
  // locale changes.
  const std::string saved = previous ? previous : "C";
  // If the locale is not installed, the call returns null and changes nothing; the geometry checks
  // then run in the current locale.
  std::setlocale(LC_ALL, "es_ES.UTF-8");
  // Margins are 50 pt sideways and 40 pt up or down, measured on the page as it is shown. The
  // upper right corner on A4 gives x0 = 595 - 50 - 160 = 385 and y0 = 842 - 40 - 37 = 765. With
  // /Rotate 90 the shown bottom is the right edge in page coordinates, so the same margins give x
  // from 595 - 40 - 37 = 518 to 555.
  const PageBox a4{0, 0, 595, 842};
  const StampPosition lowerLeft{};
  // Stacked stamps fit steps of 41 pt, the height of 37 plus a gap of 4: after two earlier ones
  // the new one starts at 40 + 2 * 41 = 122. On a small page the margin shrinks until the stamp is
  // centred, as on the label, where (226.77 - 160) / 2 = 33.385. A custom rectangle past the edge
  // is pushed back inside with a warning: 500 becomes 595 - 160 = 435 and 820 becomes 842 - 37 =
  // 805.
  struct Case {
    const char* what;
    PageGeometry page;
    StampPosition position;
    std::vector<PageBox> taken;
    bool fits;
    PageBox rect;
    bool warns;
  } cases[] = {
      {"A4", Page(a4), lowerLeft, {}, true, {50, 40, 210, 77}, false},
      {"two earlier stamps",
       Page(a4),
       lowerLeft,
       {{50, 40, 210, 72}, {50, 76, 210, 108}},
       true,
       {50, 122, 210, 159},
       false},
      {"media box at 100,150", Page({100, 150, 695, 992}), lowerLeft, {}, true, {150, 190, 310, 227}, false},
      {"inset crop box", Page(a4, 0, {30, 30, 565, 812}), lowerLeft, {}, true, {80, 70, 240, 107}, false},
      {"crop box beyond the media box",
       Page(a4, 0, {-100, -100, 300, 900}),
       lowerLeft,
       {},
       true,
       {50, 40, 210, 77},
       false},
      {"rotate 90", Page(a4, 90), lowerLeft, {}, true, {518, 50, 555, 210}, false},
      {"rotate 180", Page(a4, 180), lowerLeft, {}, true, {385, 765, 545, 802}, false},
      {"rotate 270", Page(a4, 270), lowerLeft, {}, true, {40, 632, 77, 792}, false},
      {"80 x 30 mm label",
       Page({0, 0, 226.77, 85.04}),
       lowerLeft,
       {},
       true,
       {33.385, 24.02, 193.385, 61.02},
       false},
      {"200 pt wide", Page({0, 0, 200, 400}), lowerLeft, {}, true, {20, 40, 180, 77}, false},
      {"ticket too small", Page({0, 0, 90, 30}), lowerLeft, {}, false, {}, true},
      {"stack full", Page({0, 0, 200, 100}), lowerLeft, {{20, 40, 180, 77}}, false, {}, true},
      {"upper right", Page(a4), {StampCorner::UpperRight}, {}, true, {385, 765, 545, 802}, false},
      {"lower right, rotate 90",
       Page(a4, 90),
       {StampCorner::LowerRight},
       {},
       true,
       {518, 632, 555, 792},
       false},
      {"upper left stacks down",
       Page(a4),
       {StampCorner::UpperLeft},
       {{50, 765, 210, 802}},
       true,
       {50, 724, 210, 761},
       false},
      {"own rectangle, scaled",
       Page(a4),
       {StampCorner::Custom, 300, 500, 200, 50},
       {},
       true,
       {300, 500, 500, 550},
       false},
      {"own rectangle past the edge",
       Page(a4),
       {StampCorner::Custom, 500, 820},
       {},
       true,
       {435, 805, 595, 842},
       true},
      {"own point, rotate 90",
       Page(a4, 90),
       {StampCorner::Custom, 100, 100},
       {},
       true,
       {458, 100, 495, 260},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StampLayout layout = LayOutStamp(c.page, FixedStamp(), c.position, c.taken);
    EXPECT_EQ(layout.fits, c.fits);
    EXPECT_EQ(!layout.warning.empty(), c.warns) << layout.warning;
    // A stamp that does not fit has no rectangle worth comparing; only the refusal and its warning
    // count.
    if (!c.fits) continue;
    EXPECT_NEAR(layout.rect.x0, c.rect.x0, 0.01);
    EXPECT_NEAR(layout.rect.y0, c.rect.y0, 0.01);
    EXPECT_NEAR(layout.rect.x1, c.rect.x1, 0.01);
    EXPECT_NEAR(layout.rect.y1, c.rect.y1, 0.01);
    // The box keeps the text's proportions: upright size times the scale.
    const bool turned = c.page.rotate % 180 != 0;
    // The rectangle is in page coordinates while the box is upright as read, so a quarter turn
    // swaps width and height: at 90 degrees the rectangle is 37 wide and 160 high.
    EXPECT_NEAR((turned ? layout.rect.height() : layout.rect.width()), layout.boxWidth * layout.scale, 0.01);
    EXPECT_NEAR((turned ? layout.rect.width() : layout.rect.height()), layout.boxHeight * layout.scale, 0.01);
  }
  // The narrower ratio decides the scale: 200 / 160 = 1.25 against 50 / 37 = 1.35. The box is then
  // 160 by 40 before scaling, so the frame fills the drawn rectangle although the text needs only
  // 37 of the 40.
  const StampLayout scaled =
      LayOutStamp(Page(a4), FixedStamp(), {StampCorner::Custom, 300, 500, 200, 50}, {});
  EXPECT_NEAR(scaled.scale, 200.0 / 160, 1e-9);
  EXPECT_NEAR(scaled.boxWidth, 200 / scaled.scale, 1e-9);
  // The EXPECT checks above do not leave the test when they fail, so the locale is restored in
  // that case too.
  std::setlocale(LC_ALL, saved.c_str());
}

// Two numbers give a point and leave width and height at 0; four give a rectangle. Three or five
// numbers, a zero width, a sign, an exponent, a space or an incomplete corner name are refused.
TEST(ParseStampPosition, CornersAndRectangles) {
  struct Case {
    const char* text;
    bool ok;
    StampCorner corner;
    double x, y, w, h;
  } cases[] = {
      {"abajo-izquierda", true, StampCorner::LowerLeft, 0, 0, 0, 0},
      {"abajo-derecha", true, StampCorner::LowerRight, 0, 0, 0, 0},
      {"arriba-izquierda", true, StampCorner::UpperLeft, 0, 0, 0, 0},
      {"arriba-derecha", true, StampCorner::UpperRight, 0, 0, 0, 0},
      {"100,200", true, StampCorner::Custom, 100, 200, 0, 0},
      {"10.5,20,180,40", true, StampCorner::Custom, 10.5, 20, 180, 40},
      {"10,20,180", false, {}, 0, 0, 0, 0},
      {"10,20,0,40", false, {}, 0, 0, 0, 0},
      {"-10,20", false, {}, 0, 0, 0, 0},
      {"1e3,20", false, {}, 0, 0, 0, 0},
      {"10,", false, {}, 0, 0, 0, 0},
      {"10, 20", false, {}, 0, 0, 0, 0},
      {"1,2,3,4,5", false, {}, 0, 0, 0, 0},
      {"arriba", false, {}, 0, 0, 0, 0},
      {"", false, {}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    StampPosition position;
    // A value no accepted case expects, so a corner name has to reset x to 0 and cannot merely
    // leave it alone.
    position.x = -1;
    EXPECT_EQ(ParseStampPosition(c.text, position), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(position.corner, c.corner) << c.text;
    EXPECT_EQ(position.x, c.x) << c.text;
    EXPECT_EQ(position.y, c.y) << c.text;
    EXPECT_EQ(position.width, c.w) << c.text;
    EXPECT_EQ(position.height, c.h) << c.text;
  }
}

TEST(ReadPageGeometry, InheritsThroughThePageTree) {
  testpdf::PdfBuilder builder;
  builder.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // /Kids names only the inner node, while /Count counts the two leaf pages below it. The media
  // box and rotation set here reach page 4 across two levels.
  builder.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 2 /MediaBox [0 0 612 792] /Rotate 90 >>");
  builder.Add(3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /CropBox 6 0 R >>");
  builder.Add(4, "<< /Type /Page /Parent 3 0 R >>");
  // Overrides everything it could inherit, each in an awkward form: the y values are swapped, -270
  // degrees equals 90, and the crop box has no area.
  builder.Add(5,
              "<< /Type /Page /Parent 3 0 R /MediaBox [100 150 300 50] /Rotate -270 /CropBox [0 0 0 0] >>");
  builder.Add(6, "[10 20 600 780]");
  const SourcePdf pdf = LoadOrDie(builder.Build(1, testpdf::Xref::Classic));
  // The crop box comes from the parent through a reference to object 6, so both the inheritance
  // and the indirect array have to be followed.
  const PageGeometry inherited = ReadPageGeometry(pdf, 4);
  EXPECT_EQ(inherited.mediaBox, (PageBox{0, 0, 612, 792}));
  EXPECT_EQ(inherited.cropBox, (PageBox{10, 20, 600, 780}));
  EXPECT_EQ(inherited.rotate, 90);
  EXPECT_EQ(VisibleBox(inherited), (PageBox{10, 20, 600, 780}));
  const PageGeometry own = ReadPageGeometry(pdf, 5);
  EXPECT_EQ(own.mediaBox, (PageBox{100, 50, 300, 150}));  // normalised
  EXPECT_EQ(own.rotate, 90);
  EXPECT_EQ(own.cropBox, own.mediaBox);  // an empty crop box shows the media box
  EXPECT_EQ(VisibleBox(own), (PageBox{100, 50, 300, 150}));
  // No box anywhere: A4.
  EXPECT_EQ(ReadPageGeometry(pdf, 99, "/Type /Page").mediaBox, (PageBox{0, 0, 595, 842}));
}

TEST(CountSignatureStamps, CountsVisibleSignatureWidgetsOfThePage) {
  const std::string first = std::to_string(PdfPageObject(0)), second = std::to_string(PdfPageObject(1));
  PdfOptions options;
  options.pages = 2;
  // Page 0 counts two: object 20 names it, and object 21 names no page. Object 22 has an empty
  // rectangle and is left out. Object 25 is visible and names no page either, but its parent makes
  // it a text field, so it adds nothing.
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

TEST(StampText, RowsDateWithOffsetAndSizes) {
  constexpr std::time_t kTime = 1797642903;  // 2026-12-19 01:15:03 UTC
  {
    // The signer's local time, its offset stated.
    ZoneGuard zone("XST5");
    EXPECT_EQ(BuildStampText("JUAN", kTime).rows[2].text, "Fecha: 18/12/2026 20:15:03 UTC-05:00");
  }
  // With no offset the suffix is a bare "UTC". The first guard has already ended with its block,
  // so the two zones do not overlap.
  ZoneGuard zone("UTC0");
  const StampText plain = BuildStampText("JUAN", kTime);
  ASSERT_EQ(plain.rows.size(), 3u);
  EXPECT_EQ(plain.rows[0].text, "Firmado electrónicamente por:");
  EXPECT_EQ(plain.rows[1].text, "JUAN");
  EXPECT_GT(plain.rows[1].size, plain.rows[0].size);
  EXPECT_EQ(plain.rows[2].text, "Fecha: 19/12/2026 01:15:03 UTC");
  EXPECT_EQ(plain.width, 160);
  for (const StampRow& row : plain.rows) EXPECT_GE(row.size, 9);

  // CR LF separates two rows of the name, and the final line feed adds no empty one. The literal
  // is split before "A" because a hex escape would otherwise take that letter as another digit.
  // Reason and place come after the date.
  const StampText full = BuildStampText(
      "ANA\r\nGARC\xC3\x8d"
      "A\n",
      kTime, {"Aprobado", "Lima"});
  std::vector<std::string> rows;
  for (const StampRow& row : full.rows) rows.push_back(row.text);
  EXPECT_EQ(rows, (std::vector<std::string>{"Firmado electrónicamente por:", "ANA",
                                            "GARC\xC3\x8D"
                                            "A",
                                            "Fecha: 19/12/2026 01:15:03 UTC", "Raz\xC3\xB3n: Aprobado",
                                            "Lugar: Lima"}));
  EXPECT_GT(full.height, plain.height);
  // The width grows with the longest row but stops at 420.
  EXPECT_EQ(BuildStampText(std::string(200, 'M'), kTime).width, 420);
}

TEST(StampContentStream, FrameClipAndEmbeddedGlyphs) {
  const StampText text = BuildStampText("JUAN (P)", 0);
  const std::string content = StampContentStream(text, 200, 40);
  // rfind with position 0 tests for a prefix. The frame line is 0.5 wide and centred on its path,
  // so a path inset by 0.25 keeps its outer edge at 0 and 200; the clip then starts inside the
  // line, at 0.5.
  EXPECT_EQ(content.rfind("q 1 g 0 0 200 40 re f Q\nq 0.5 w 0 0 0 RG 0.25 0.25 199.5 39.5 re S Q\n"
                          "q 0.5 0.5 199 39 re W n\n",
                          0),
            0u)
      << content;
  // Whether fonts are available depends on where the test runs, so both forms are accepted.
  // Without fonts the name is a literal string, and its parentheses must be escaped.
  if (text.fonts) {
    // Glyph ids as hexadecimal strings, never the raw text.
    EXPECT_EQ(content.find("JUAN"), std::string::npos);
    EXPECT_NE(content.find("/F0 12 Tf ["), std::string::npos) << content;
  } else {
    EXPECT_NE(content.find("(JUAN \\(P\\)) Tj"), std::string::npos) << content;
  }
  // A row wider than the box is set smaller, never below the least size.
  const StampText wide = BuildStampText(std::string(60, 'W'), 0);
  const std::string narrow = StampContentStream(wide, 100, wide.height);
  // The second "Tm" belongs to the name row, after the heading. The number just before the next
  // "Tf" is the font size of that row.
  const size_t tf = narrow.find(" Tf", narrow.find("Tm", narrow.find("Tm") + 2));
  const size_t start = narrow.rfind(' ', tf - 1) + 1;
  EXPECT_NEAR(std::stod(narrow.substr(start, tf - start)), kStampMinTextSize, 1e-9) << narrow;
}

struct Layout {
  SourcePdf pdf;
  ObjectNumbers numbers;
  UpdateWriter writer;
};

// The plan has to come before the numbering, because plan.extraObjects tells AllocateObjectNumbers
// how many more numbers to reserve. The numbers in turn are needed by AppendFieldObjects, which
// writes references to objects that are not there yet.
Layout Lay(const PdfOptions& options, const std::vector<size_t>& pages) {
  Layout layout;
  layout.pdf = LoadOrDie(MakePdf(options));
  std::string reference;
  // The reference dictionary is taken from the first chosen page, or from the last page of the
  // document when none is stamped.
  const int64_t referencePage = pages.empty() ? layout.pdf.pages.back() : layout.pdf.pages[pages[0]];
  ReadObjectDict(layout.pdf, referencePage, reference);
  const StampText text = FixedStamp();
  const StampPlan plan = PlanStamps(layout.pdf, pages, text, {}, reference);
  layout.numbers = AllocateObjectNumbers(layout.pdf, pages.size(), !pages.empty(), plan.extraObjects);
  layout.writer = BeginUpdate(layout.pdf);
  AppendFieldObjects(layout.writer, layout.pdf, layout.numbers, pages, "Signature1", text, reference, plan);
  return layout;
}

// The ink of every stamped page is asked once, for all of them, and taken
// page by page as it comes; a page it leaves out keeps the chosen corner.
TEST(PlanStamps, AsksTheInkOfAllPagesOnceAndTakesItInOrder) {
  PdfOptions options;
  options.pages = 3;
  const SourcePdf pdf = LoadOrDie(MakePdf(options));
  PageInk foot;  // the lowest 120 pt of an A4 page drawn on, one pixel per point
  foot.width = 595, foot.height = 842;
  foot.ink.assign(595u * 842u, 0);
  // Row 0 is the top of the page, so the lowest 120 pt are the rows from 842 - 120 = 722 to the
  // end.
  std::fill(foot.ink.begin() + 595 * (842 - 120), foot.ink.end(), uint8_t{1});
  int asks = 0;
  std::vector<size_t> asked;
  // Plays the part of the renderer: it counts the calls, keeps the requested pages and hands over
  // ink for the first and third page only.
  const StampInkFunction ink = [&](const std::vector<size_t>& pages, const PageInkTaker& take) {
    ++asks;
    asked = pages;
    take(0, foot);
    take(2, foot);
    take(2, PageInk{});  // a page given twice counts once
  };
  const StampPlan plan = PlanStamps(pdf, {0, 1, 2}, FixedStamp(), {}, "", ink);
  EXPECT_EQ(asks, 1);
  EXPECT_EQ(asked, (std::vector<size_t>{0, 1, 2}));
  ASSERT_EQ(plan.pages.size(), 3u);
  // The inked band reaches up to 120, so the stamp has to rise above it. Page 1 got no ink and
  // stays at 40. Page 2 equals page 0 only if the second, empty delivery was ignored.
  EXPECT_GE(plan.pages[0].rect.y0, 120);
  EXPECT_EQ(plan.pages[1].rect, (PageBox{50, 40, 210, 77}));
  EXPECT_EQ(plan.pages[2].rect, plan.pages[0].rect);
  EXPECT_TRUE(plan.warning.empty()) << plan.warning;
  // A rectangle the user drew goes where it was drawn: no ink is asked.
  PlanStamps(pdf, {0, 1, 2}, FixedStamp(), {StampCorner::Custom, 100, 100}, "", ink);
  EXPECT_EQ(asks, 1);
}

TEST(AppendFieldObjects, SeveralPagesShareOneAppearance) {
  PdfOptions options;
  options.pages = 3;  // objects 1 to 9; new ones from 10
  const Layout l = Lay(options, {0, 1, 2});
  const ObjectNumbers& n = l.numbers;
  // From 10 on, the form takes 10, the field 11, the widgets 12 to 14, the font 15, the appearance
  // 16 and the signature 17.
  ASSERT_EQ(n.widgets, (std::vector<int64_t>{12, 13, 14}));
  // Font and appearance are written once, ahead of the pages. Each rewritten page is followed by
  // its widget, then come the catalog, the form and the field.
  EXPECT_EQ(ObjectOrder(l.writer.text),
            (std::vector<int64_t>{n.font, n.appearance, 4, 12, 6, 13, 8, 14, 1, n.acroForm, n.field}));
  EXPECT_EQ(UpdatedBody(l.writer.text, 12),
            "<< /Type /Annot /Subtype /Widget /Parent 11 0 R /P 4 0 R /F 4 /Rect [50 40 210 77] "
            "/V 17 0 R /AP << /N 16 0 R >> >>");
  // With several widgets the field has no rectangle of its own; /Kids lists the widgets and each
  // points back through /Parent.
  EXPECT_EQ(UpdatedBody(l.writer.text, n.field),
            "<< /FT /Sig /T (Signature1) /V 17 0 R /Kids [12 0 R 13 0 R 14 0 R] >>");
  EXPECT_NE(UpdatedBody(l.writer.text, 6).find("/Annots [ 13 0 R ]"), std::string::npos);
}

TEST(AppendFieldObjects, OnePageIsItsOwnWidgetAndDropsAStampThatDoesNotFit) {
  PdfOptions options;
  options.pages = 2;  // objects 1 to 7; new ones from 8
  const Layout fits = Lay(options, {1});
  // For a single page, field and widget are one object, number 9, and font and appearance follow
  // it instead of leading.
  EXPECT_EQ(ObjectOrder(fits.writer.text), (std::vector<int64_t>{6, 1, 8, 9, 10, 11}));
  EXPECT_EQ(UpdatedBody(fits.writer.text, 9),
            "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /Rect [50 40 210 77] /F 4 "
            "/P 6 0 R /V 12 0 R /AP << /N 11 0 R >> >>");

  options.mediaBox = "[0 0 200 100]";
  // The earlier stamp ends at 72 on a page 100 high, which leaves 28 pt above it for a stamp that
  // needs 37.
  options.extraObjects = {{8, "<< /FT /Sig /Rect [50 40 210 72] >>"}};  // one stamp already there
  const Layout full = Lay(options, {0});
  const ObjectNumbers& n = full.numbers;
  // Font and appearance are not written when no stamp fits. The field remains, with an empty
  // rectangle and no /AP, so the document is still signed.
  EXPECT_EQ(ObjectOrder(full.writer.text), (std::vector<int64_t>{4, 1, n.acroForm, n.field}));
  EXPECT_EQ(UpdatedBody(full.writer.text, n.field),
            "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /Rect [0 0 0 0] /F 4 /P 4 0 R "
            "/V " +
                std::to_string(n.signature) + " 0 R >>");
}

TEST(AppendFieldObjects, InvisibleSignatureGoesOnTheLastPage) {
  PdfOptions options;
  options.pages = 2;
  options.catalogExtra = " /AcroForm << /Fields [] >>";
  const Layout l = Lay(options, {});
  // A form written inside the catalog needs no object of its own: the catalog, object 1, carries
  // the change, and the field takes the first free number, 8.
  EXPECT_EQ(l.numbers.acroForm, -1);
  EXPECT_EQ(ObjectOrder(l.writer.text), (std::vector<int64_t>{6, 1, 8}));
  EXPECT_EQ(UpdatedBody(l.writer.text, 8),
            "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /Rect [0 0 0 0] /F 4 /P 6 0 R "
            "/V 9 0 R >>");
}

TEST(AppendFieldObjects, NeedAppearancesIsClearedOnlyWhenEveryWidgetHasItsAppearance) {
  // The flag may go to false only if a reader has nothing left to draw. The first case also shows
  // that /AP may be a reference and that /N may be a dictionary of states. A down appearance
  // alone, or marked content without a painting operator, leaves the flag true.
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, std::string>> objects;
    const char* flag;
  } cases[] = {
      {"all drawn",
       {{8, "<< /Subtype /Widget /FT /Tx /AP << /N 9 0 R >> >>"},
        {9,
         "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 12 >>\nstream\n0 0 1 1 re f\nendstream"},
        {10, "<< /Subtype /Widget /FT /Btn /AP 11 0 R >>"},
        {11, "<< /N << /Yes 9 0 R >> /D 9 0 R >>"}},
       "/NeedAppearances false"},
      {"one without /AP",
       {{8, "<< /Subtype /Widget /FT /Tx /AP << /N 9 0 R >> >>"},
        {9, "<< /Length 0 >>\nstream\n\nendstream"},
        {10, "<< /Subtype /Widget /FT /Tx >>"}},
       "/NeedAppearances true"},
      // Office suites' stand-in: marked content that draws nothing.
      {"placeholder only",
       {{8, "<< /Subtype /Widget /FT /Tx /V (Ana) /AP << /N 9 0 R >> >>"},
        {9, "<< /Length 17 >>\nstream\n/Tx BMC\n  q Q\nEMC\nendstream"}},
       "/NeedAppearances true"},
      {"one with only /D",
       {{8, "<< /Subtype /Widget /FT /Tx /AP << /D 9 0 R >> >>"},
        {9, "<< /Length 0 >>\nstream\n\nendstream"}},
       "/NeedAppearances true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfOptions options;
    options.catalogExtra = " /AcroForm << /Fields [8 0 R] /NeedAppearances true >>";
    options.extraObjects = c.objects;
    const Layout l = Lay(options, {0});
    // The form is inline, so its flag is found in the rewritten catalog.
    const std::string catalog = UpdatedBody(l.writer.text, 1);
    EXPECT_NE(catalog.find(c.flag), std::string::npos) << catalog;
  }
}

}  // namespace
