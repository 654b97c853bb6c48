// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/stamp.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "base/moment_text.h"
#include "pdf/sign/pdf_strings.h"
#include "pdf/sign/texts.h"

namespace {

// Page numbers are compared with the page count only, so digits beyond this
// need not be kept (and cannot overflow).
constexpr uint64_t kPageNumberCap = uint64_t{1} << 62;

// Helvetica advance widths at kEstimateSize points, rounded into a few
// classes (empirical).
constexpr double kEstimateSize = 7.5;
constexpr double kWidthNarrowPunct = 2.1;  // space , - . :
constexpr double kWidthThin = 1.9;         // ! ' I i l
constexpr double kWidthWide = 6.3;         // M m W w
constexpr double kWidthNarrow = 2.6;       // f j r t
constexpr double kWidthCapital = 5.1;
constexpr double kWidthDigit = 4.2;
constexpr double kWidthLower = 3.9;
// Whatever CharWidth finds in no other class, such as accented letters and the remaining
// punctuation.
constexpr double kWidthOther = 4.0;

using sign_text::kStampFirstLine;

std::string Ref(int64_t number) { return FormatInteger(number) + " 0 R"; }

// A run of digits at text[pos] as a number (saturating), advancing pos.
uint64_t ReadDigits(std::string_view text, size_t& pos) {
  uint64_t value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = std::min(kPageNumberCap, value * 10 + static_cast<uint64_t>(text[pos] - '0'));
    ++pos;
  }
  return value;
}

// Takes one WinAnsi byte, not a UTF-8 one. The exceptions are sorted out first, so the letter
// ranges below hold only the letters of ordinary width.
double CharWidth(uint8_t c) {
  switch (c) {
    case ' ':
    case ',':
    case '-':
    case '.':
    case ':': return kWidthNarrowPunct;
    case '!':
    case '\'':
    case 'I':
    case 'i':
    case 'l': return kWidthThin;
    case 'M':
    case 'm':
    case 'W':
    case 'w': return kWidthWide;
    case 'f':
    case 'j':
    case 'r':
    case 't': return kWidthNarrow;
    default: break;
  }
  if (c >= 'A' && c <= 'Z') return kWidthCapital;
  if (c >= '0' && c <= '9') return kWidthDigit;
  if (c >= 'a' && c <= 'z') return kWidthLower;
  return kWidthOther;
}

// The value's raw text, or an empty view when the key is absent. The view points into `body`, so
// it must be used or copied before that string changes.
std::string_view Value(std::string_view body, std::string_view key) {
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end)) return {};
  return TrimSpace(body.substr(start, end - start));
}

// Four numbers of a rectangle value "[a b c d]".
bool ReadBox(std::string_view value, double box[4]) {
  // Skips the opening bracket and spaces. Only four numbers are read; what follows them is not
  // looked at.
  size_t pos = 0;
  while (pos < value.size() && (value[pos] == '[' || IsPdfSpace(static_cast<uint8_t>(value[pos])))) ++pos;
  for (int i = 0; i < 4; ++i)
    if (!ScanReal(value, pos, box[i])) return false;
  return true;
}

// A signature field may be one object with its widget, which then has /FT itself, or have its
// widgets as kids, which take the type from the /Parent. One level of parent is followed.
bool IsSignatureWidget(const SourcePdf& source, std::string_view body) {
  if (Value(body, "FT") == "/Sig") return true;
  if (Value(body, "Subtype") != "/Widget") return false;
  int64_t parent = 0;
  std::string parentBody;
  return GetReference(body, "Parent", parent) && ReadObjectDict(source, parent, parentBody) &&
         Value(parentBody, "FT") == "/Sig";
}

// Visible signature widgets of the source by page, read in one pass over the
// objects so that stamping many pages does not re-read the file per page.
struct StampTally {
  // A widget that does not name its page counts on all pages, so a new stamp keeps clear of its
  // rectangle wherever it goes.
  std::vector<PageBox> everyPage;                  // widgets without a /P
  std::map<int64_t, std::vector<PageBox>> byPage;  // widgets with a /P
  int On(int64_t page) const { return static_cast<int>(RectsOn(page).size()); }
  std::vector<PageBox> RectsOn(int64_t page) const {
    std::vector<PageBox> rects = everyPage;
    if (const auto found = byPage.find(page); found != byPage.end())
      rects.insert(rects.end(), found->second.begin(), found->second.end());
    return rects;
  }
};

// Visits each object in the source's index once; objects that cannot be read as dictionaries are
// passed over.
StampTally TallySignatureStamps(const SourcePdf& source) {
  StampTally tally;
  std::string body;
  for (const auto& [number, offset] : source.index) {
    if (!ReadObjectDict(source, number, body)) continue;
    if (!IsSignatureWidget(source, body)) continue;
    double rect[4];
    // An invisible signature has /Rect [0 0 0 0]: it takes up no room on the page, so it is not
    // counted.
    if (!ReadBox(Value(body, "Rect"), rect) || rect[2] <= rect[0] || rect[3] <= rect[1]) continue;
    const PageBox box{rect[0], rect[1], rect[2], rect[3]};
    int64_t page = 0;
    if (GetReference(body, "P", page))
      tally.byPage[page].push_back(box);
    else
      tally.everyPage.push_back(box);
  }
  return tally;
}

// Puts the lower-left corner first. A turned page swaps corners, and the width, height and overlap
// tests need x0 <= x1 and y0 <= y1.
PageBox Normalised(const double b[4]) {
  return {std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]), std::max(b[1], b[3])};
}

// A box written as "[a b c d]" (the reader has followed a reference already).
bool ReadBoxText(std::string_view value, PageBox& box) {
  double numbers[4];
  // The bracket is required, so a value such as "12 0 R" is not mistaken for the start of a box.
  if (!TrimSpace(value).starts_with("[") || !ReadBox(TrimSpace(value), numbers)) return false;
  for (double n : numbers)
    if (!std::isfinite(n)) return false;
  box = Normalised(numbers);
  // A box without area is refused, so ReadPageGeometry falls back instead of laying out on a page
  // of no size.
  return box.width() > 0 && box.height() > 0;
}

// The comparisons are strict: boxes that merely share an edge do not overlap.
bool Overlaps(const PageBox& a, const PageBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Displayed coordinates (u right, v up, from the displayed lower-left corner)
// to user space, for a page shown turned clockwise by `rotate` degrees.
void ToUser(const PageBox& v, int rotate, double u, double w, double& x, double& y) {
  // On a 612 x 792 page turned by 90, the displayed lower-left corner (0, 0) is the user-space
  // point (612, 0), the page's own lower-right corner.
  switch (rotate) {
    case 90: x = v.x1 - w, y = v.y0 + u; break;
    case 180: x = v.x1 - u, y = v.y1 - w; break;
    case 270: x = v.x0 + w, y = v.y1 - u; break;
    default: x = v.x0 + u, y = v.y0 + w; break;
  }
}

// Two opposite corners are enough, since the turns are multiples of 90 degrees. With a 612 x 792
// page turned by 90, the displayed box [36 36 136 86] maps to (576, 36) and (526, 136), giving
// [526 36 576 136]: width and height trade places.
PageBox DisplayedToUser(const PageBox& visible, int rotate, const PageBox& d) {
  double ax, ay, bx, by;
  ToUser(visible, rotate, d.x0, d.y0, ax, ay);
  ToUser(visible, rotate, d.x1, d.y1, bx, by);
  const double corners[4] = {ax, ay, bx, by};
  return Normalised(corners);
}

// The inverse of DisplayedToUser; a change to one needs the matching change in the other. For the
// same page, [526 36 576 136] comes back as [36 36 136 86].
PageBox UserToDisplayed(const PageBox& visible, int rotate, const PageBox& r) {
  double corners[4];
  switch (rotate) {
    case 90:
      corners[0] = r.y0 - visible.y0, corners[1] = visible.x1 - r.x0, corners[2] = r.y1 - visible.y0,
      corners[3] = visible.x1 - r.x1;
      break;
    case 180:
      corners[0] = visible.x1 - r.x0, corners[1] = visible.y1 - r.y0, corners[2] = visible.x1 - r.x1,
      corners[3] = visible.y1 - r.y1;
      break;
    case 270:
      corners[0] = visible.y1 - r.y0, corners[1] = r.x0 - visible.x0, corners[2] = visible.y1 - r.y1,
      corners[3] = r.x1 - visible.x0;
      break;
    default:
      corners[0] = r.x0 - visible.x0, corners[1] = r.y0 - visible.y0, corners[2] = r.x1 - visible.x0,
      corners[3] = r.y1 - visible.y0;
      break;
  }
  return Normalised(corners);
}

// The appearance /Matrix that turns upright stamp text with the page, so that
// it reads upright once the page is shown turned (ISO 32000-1 12.5.5).
std::string RotationMatrix(int rotate) {
  // The shifts stay 0 although the turned box reaches into negative coordinates: a viewer fits the
  // bounds of the transformed /BBox into the annotation's /Rect, wherever they lie.
  switch (rotate) {
    case 90: return " /Matrix [0 1 -1 0 0 0]";
    case 180: return " /Matrix [-1 0 0 -1 0 0]";
    case 270: return " /Matrix [0 -1 1 0 0 0]";
    default: return "";
  }
}

// Two decimals are a hundredth of a point. PlanStamps uses the same step when it decides that two
// boxes are equal.
std::string Number(double value) { return FormatReal(std::round(value * 100) / 100); }

std::string RectText(const PageBox& box) {
  return "[" + Number(box.x0) + " " + Number(box.y0) + " " + Number(box.x1) + " " + Number(box.y1) + "]";
}

// Reads the page's dictionary, or takes the body the caller already has when that fails; the
// fallback may be empty.
std::string PageBodyOr(const SourcePdf& source, int64_t page, std::string_view fallback) {
  std::string body;
  if (!ReadObjectDict(source, page, body)) body = fallback;
  return body;
}

// Width of a row at its size, in points.
double RowWidth(const StampText& text, size_t row) {
  // Line `row` of the font set must be row `row` of the text, so rows must not be added or moved
  // after BuildStampText has shaped them. Its widths are in thousandths of the font size: 5000 at
  // size 8 is 40 points. Without fonts the Helvetica estimate is scaled from kEstimateSize
  // instead.
  if (text.fonts) return text.fonts->lines().at(row).width * text.rows[row].size / 1000;
  return EstimateTextWidth(Utf8ToWinAnsi(text.rows[row].text)) * text.rows[row].size / kEstimateSize;
}

double RowHeight(double size) { return size * 1.25; }  // empirical: line gap of sans fonts

// Joins warnings with a space and drops one whose text is already there, so a notice shared by
// many pages appears once.
void JoinWarning(std::string& into, const std::string& warning) {
  if (warning.empty() || into.find(warning) != std::string::npos) return;
  into += (into.empty() ? "" : " ") + warning;
}

// Object numbers of the stamp beyond ObjectNumbers::font and ::appearance, in
// the order PlanStamps counts them: the first font's other objects, all
// kObjectsPerFont of each further font, then the further appearances.
struct StampNumbers {
  std::vector<pdffont::FontObjectNumbers> fonts;
  std::vector<int64_t> appearances;
  std::vector<int64_t> annotations;  // per page of the plan; -1 where none
};

// Derives the numbers from the plan alone, so the functions below can each call it and agree on
// which object is which, as long as they get the same numbers, text and plan. The order and count
// here must match PlanStamps' extraObjects, from which the numbers are to be reserved. With
// appearance = 20, two fonts and two appearances: 21 to 25 complete the first font, 26 to 31 are
// the second font, and 32 is the second appearance.
StampNumbers AssignStampNumbers(const ObjectNumbers& numbers, const StampText& text, const StampPlan& plan) {
  const size_t appearanceCount = plan.appearances.size();
  StampNumbers out;
  size_t next = 0;
  auto take = [&]() -> int64_t {
    const int64_t number = numbers.appearance + 1 + static_cast<int64_t>(next++);
    // The stamp's numbers must stay below the signature's own; -1 marks one that would reach it.
    return number < numbers.signature ? number : -1;
  };
  const size_t fontCount = text.fonts ? text.fonts->fontCount() : 0;
  for (size_t i = 0; i < fontCount; ++i) {
    pdffont::FontObjectNumbers f;
    // The first font's main object has a number reserved outside the run, so it takes five from
    // the run and a further font takes six.
    f.type0 = i == 0 ? numbers.font : take();
    f.cidFont = take(), f.descriptor = take(), f.fontFile = take(), f.toUnicode = take();
    f.cidSet = take();
    out.fonts.push_back(f);
  }
  out.appearances.push_back(numbers.appearance);
  for (size_t i = 1; i < appearanceCount; ++i) out.appearances.push_back(take());
  // One entry per planned page, with -1 where there is no separate stamp, so that the list can be
  // indexed like plan.pages.
  for (const StampLayout& page : plan.pages)
    out.annotations.push_back(plan.separateStamps && page.fits ? take() : -1);
  return out;
}

// The resource names must be those StampContentStream uses: /F0, /F1 and so on for embedded fonts
// (it passes the prefix "F"), /Ft0 for plain Helvetica.
std::string FontResources(const StampText& text, const StampNumbers& n, int64_t fontNumber) {
  if (!text.fonts) return "/Ft0 " + Ref(fontNumber);
  std::string out;
  for (size_t i = 0; i < n.fonts.size(); ++i)
    out += (i ? " /F" : "/F") + FormatInteger(static_cast<int64_t>(i)) + " " + Ref(n.fonts[i].type0);
  return out;
}

// The form is drawn at the layout's box size, not at its size on the page; the viewer scales it
// into /Rect. /Length counts the content with its final line break, and "endstream" follows
// directly.
std::string AppearanceBody(const StampText& text, const StampLayout& layout, const std::string& resources) {
  const std::string content = StampContentStream(text, layout.boxWidth, layout.boxHeight);
  return "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 " + Number(layout.boxWidth) + " " +
         Number(layout.boxHeight) + "]" + RotationMatrix(layout.rotate) + " /Resources << /Font << " +
         resources + " >> >> /Length " + FormatInteger(static_cast<int64_t>(content.size())) +
         " >>\nstream\n" + content + "endstream";
}

// The fonts and appearances of the stamp, fonts first.
void AppendStampObjects(UpdateWriter& writer, const ObjectNumbers& numbers, const StampText& text,
                        const StampPlan& plan) {
  const StampNumbers n = AssignStampNumbers(numbers, text, plan);
  if (text.fonts) {
    for (size_t i = 0; i < n.fonts.size(); ++i) {
      pdffont::FontObjects objects;
      text.fonts->Objects(i, n.fonts[i], objects);
      AppendObject(writer, n.fonts[i].type0, objects.type0);
      AppendObject(writer, n.fonts[i].cidFont, objects.cidFont);
      AppendObject(writer, n.fonts[i].descriptor, objects.descriptor);
      AppendObject(writer, n.fonts[i].fontFile, objects.fontFile);
      AppendObject(writer, n.fonts[i].toUnicode, objects.toUnicode);
      AppendObject(writer, n.fonts[i].cidSet, objects.cidSet);
    }
  } else {
    AppendObject(writer, numbers.font, StampFontBody());
  }
  // The appearances share one set of fonts; only the box and the rotation differ between them.
  const std::string resources = FontResources(text, n, numbers.font);
  for (size_t i = 0; i < plan.appearances.size(); ++i)
    AppendObject(writer, n.appearances[i], AppearanceBody(text, plan.appearances[i], resources));
}

std::string AppearanceRefFor(const ObjectNumbers& numbers, const StampText& text, const StampPlan& plan,
                             size_t page) {
  // `page` is a position in the plan, not a page number of the document. appearanceOf leads from
  // it to the appearance, which several pages may share.
  const StampNumbers n = AssignStampNumbers(numbers, text, plan);
  return " /AP << /N " + Ref(n.appearances.at(plan.appearanceOf.at(page))) + " >>";
}

// The annotations a page gets: the widget, and the separate stamp if any.
std::vector<int64_t> PageAnnotations(const ObjectNumbers& numbers, const StampText& text,
                                     const StampPlan& plan, size_t page, int64_t widget) {
  const int64_t separate = AssignStampNumbers(numbers, text, plan).annotations.at(page);
  if (separate < 0) return {widget};
  return {widget, separate};
}

// The widget's appearance entry, or nothing when a separate stamp shows it.
std::string WidgetAppearance(const ObjectNumbers& numbers, const StampText& text, const StampPlan& plan,
                             size_t page) {
  // A page where the stamp does not fit still gets a widget, but with an empty rectangle and no
  // appearance.
  if (!plan.pages.at(page).fits || plan.separateStamps) return "";
  return AppearanceRefFor(numbers, text, plan, page);
}

// Print (4) and Locked (128), ISO 32000-1 12.5.3: shown, printed, not movable.
constexpr const char* kSeparateStampFlags = "132";

// Writes nothing when the page has no separate stamp. The annotation shows the appearance the
// widget would have had, and /Contents carries the rows as plain text, one per line.
void AppendSeparateStamp(UpdateWriter& writer, const ObjectNumbers& numbers, const StampText& text,
                         const StampPlan& plan, size_t page, int64_t pageObject) {
  const int64_t number = AssignStampNumbers(numbers, text, plan).annotations.at(page);
  if (number < 0) return;
  std::string contents;
  for (const StampRow& row : text.rows) contents += (contents.empty() ? "" : "\n") + row.text;
  AppendObject(writer, number,
               "<< /Type /Annot /Subtype /Stamp /P " + Ref(pageObject) + " /Rect " +
                   RectText(plan.pages[page].rect) + " /F " + kSeparateStampFlags + " /Contents " +
                   PdfTextString(contents) + AppearanceRefFor(numbers, text, plan, page) + " >>");
}

std::string WidgetRect(const StampLayout& layout) {
  return layout.fits ? RectText(layout.rect) : "[0 0 0 0]";
}

void AppendInvisibleLayout(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers,
                           std::string_view fieldName, std::string_view referenceBody) {
  // An invisible signature still needs a widget on some page; it goes on the last one. Field and
  // widget are a single object. The caller has checked that the source has pages.
  const int64_t last = source.pages.back();
  AddPageAnnotation(writer, source, last, numbers.field, referenceBody);
  UpdateAcroForm(writer, source, numbers);
  AppendObject(writer, numbers.field,
               "<< /Type /Annot /Subtype /Widget /FT /Sig /T (" + std::string(fieldName) +
                   ") /Rect [0 0 0 0] /F 4 /P " + Ref(last) + " /V " + Ref(numbers.signature) + " >>");
}

void AppendOnePageLayout(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers,
                         int64_t page, std::string_view fieldName, const StampText& text,
                         std::string_view referenceBody, const StampPlan& plan) {
  const StampLayout& layout = plan.pages.at(0);
  AddPageAnnotations(writer, source, page, PageAnnotations(numbers, text, plan, 0, numbers.field),
                     referenceBody);
  UpdateAcroForm(writer, source, numbers);
  // With a single page, field and widget are merged into one object, so there are no /Kids and
  // numbers.widgets is not used.
  std::string field = "<< /Type /Annot /Subtype /Widget /FT /Sig /T (" + std::string(fieldName) + ") /Rect " +
                      WidgetRect(layout) + " /F 4 /P " + Ref(page) + " /V " + Ref(numbers.signature);
  field += WidgetAppearance(numbers, text, plan, 0);
  field += " >>";
  AppendObject(writer, numbers.field, field);
  // When the stamp does not fit, nothing refers to the fonts or the appearance, so they are not
  // written.
  if (!layout.fits) return;
  AppendSeparateStamp(writer, numbers, text, plan, 0, page);
  AppendStampObjects(writer, numbers, text, plan);
}

void AppendSeveralPageLayout(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers,
                             const std::vector<int64_t>& pages, std::string_view fieldName,
                             const StampText& text, int64_t referencePage, std::string_view referenceBody,
                             const StampPlan& plan) {
  // Written once, before the pages that share them. PlanStamps provides at least one appearance
  // even when the stamp fits on no page.
  AppendStampObjects(writer, numbers, text, plan);
  std::string kids;
  // The three lists run in parallel: page i has widget number i and layout i. The loop stops at
  // the shortest.
  for (size_t i = 0; i < pages.size() && i < numbers.widgets.size() && i < plan.pages.size(); ++i) {
    const int64_t page = pages[i], widget = numbers.widgets[i];
    // The caller's ready body describes one page only; the others must be read from the source.
    const std::string_view fallback = page == referencePage ? referenceBody : std::string_view();
    AddPageAnnotations(writer, source, page, PageAnnotations(numbers, text, plan, i, widget), fallback);
    // Each widget repeats the field's /V: poppler-based readers take a kid that
    // has a /Parent for a field of its own and would call it unsigned.
    std::string annot = "<< /Type /Annot /Subtype /Widget /Parent " + Ref(numbers.field) + " /P " +
                        Ref(page) + " /F 4 /Rect " + WidgetRect(plan.pages[i]) + " /V " +
                        Ref(numbers.signature);
    annot += WidgetAppearance(numbers, text, plan, i);
    annot += " >>";
    AppendObject(writer, widget, annot);
    AppendSeparateStamp(writer, numbers, text, plan, i, page);
    kids += (kids.empty() ? "" : " ") + Ref(widget);
  }
  UpdateAcroForm(writer, source, numbers);
  // The parent field comes last because its /Kids list is collected in the loop. It has no
  // rectangle or page of its own.
  AppendObject(writer, numbers.field,
               "<< /FT /Sig /T (" + std::string(fieldName) + ") /V " + Ref(numbers.signature) + " /Kids [" +
                   kids + "] >>");
}

}  // namespace

PageSelection SelectStampPages(const StampPlacement& placement, size_t pageCount) {
  PageSelection selection;
  // Leaves before LastPage could compute pageCount - 1 from zero. An empty selection means an
  // invisible signature.
  if (pageCount == 0) return selection;
  switch (placement.mode) {
    case StampMode::FirstPage: selection.pages = {0}; break;
    case StampMode::LastPage: selection.pages = {pageCount - 1}; break;
    case StampMode::AllPages:
      for (size_t i = 0; i < pageCount; ++i) selection.pages.push_back(i);
      break;
    case StampMode::ListedPages:
      // A list that selects nothing is reported only if something was written in it; an empty one
      // just leaves the signature invisible.
      selection.pages = ParsePageList(placement.pages, pageCount);
      if (selection.pages.empty() && !placement.pages.empty())
        selection.warning =
            sign_text::NoValidPages(placement.pages, FormatInteger(static_cast<int64_t>(pageCount)));
      break;
    default: break;  // Invisible, and any value outside the enumeration
  }
  return selection;
}

std::vector<size_t> ParsePageList(std::string_view text, size_t pageCount) {
  // The set sorts the pages and drops duplicates: "3-5, 1,4" gives the indices 0, 2, 3, 4.
  // PlanStamps relies on ascending order to pair pages with their ink.
  std::set<size_t> chosen;
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && (text[pos] == ',' || text[pos] == ' ')) ++pos;
    if (pos >= text.size()) break;
    const uint64_t a = ReadDigits(text, pos);
    // ReadDigits returns 0 when there is no digit at `pos` and does not move it, so the loop must
    // step on by itself or it would not end.
    if (a == 0) {
      ++pos;  // not a page number: pass one character over
      continue;
    }
    uint64_t b = a;
    if (pos < text.size() && text[pos] == '-') {
      ++pos;
      // The number before the dash is dropped with it: "2,5-" selects page 2 alone.
      if (pos >= text.size()) break;  // an open range ends the list
      b = ReadDigits(text, pos);
      // Drops a reversed range such as "5-2", and also "5-x", where the missing number reads as 0.
      if (b < a) continue;
    }
    // Stopping at pageCount keeps a range with a huge end as short as the document. Pages are
    // counted from 1 in the text and from 0 in the result.
    for (uint64_t page = a; page <= b && page <= pageCount; ++page)
      chosen.insert(static_cast<size_t>(page - 1));
  }
  return std::vector<size_t>(chosen.begin(), chosen.end());
}

// Goes through all the source's objects on each call; for many pages, take one tally as PlanStamps
// does.
int CountSignatureStamps(const SourcePdf& source, int64_t page) {
  return TallySignatureStamps(source).On(page);
}

double EstimateTextWidth(std::string_view bytes) {
  double width = 0;
  for (char c : bytes) width += CharWidth(static_cast<uint8_t>(c));
  return width;
}

// Helvetica is one of the standard fonts a viewer supplies, so nothing is embedded. The encoding
// must stay the one StampContentStream converts its text to.
std::string StampFontBody() {
  return "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
}

// Accepts a corner's name, "x,y" or "x,y,width,height". `position` is written only on success.
// "100,50" leaves width and height at 0, which LayOutStamp takes as the text's own size.
bool ParseStampPosition(std::string_view text, StampPosition& position) {
  static constexpr std::pair<std::string_view, StampCorner> kCorners[] = {
      {"abajo-izquierda", StampCorner::LowerLeft},
      {"abajo-derecha", StampCorner::LowerRight},
      {"arriba-izquierda", StampCorner::UpperLeft},
      {"arriba-derecha", StampCorner::UpperRight},
  };
  for (const auto& [name, corner] : kCorners)
    if (text == name) {
      // Reset first, so that no coordinates of an earlier custom position remain beside the
      // corner.
      position = StampPosition{};
      position.corner = corner;
      return true;
    }
  double values[4] = {0, 0, 0, 0};
  int count = 0;
  size_t pos = 0;
  while (count < 4) {
    // Plain decimals only: no sign, exponent or spaces, so "1e9" and "-5" fail.
    const size_t start = pos;
    while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.')) ++pos;
    // Refuses an empty piece, as between the commas of "10,,20".
    if (pos == start) return false;
    size_t at = 0;
    const std::string_view piece = text.substr(start, pos - start);
    // The scan must use up the whole piece and give a finite number, since a very long run of
    // digits could exceed a double.
    if (!ScanReal(piece, at, values[count]) || at != piece.size() || !std::isfinite(values[count]))
      return false;
    ++count;
    if (pos == text.size()) break;
    if (text[pos] != ',') return false;
    ++pos;
  }
  if (pos != text.size() || (count != 2 && count != 4)) return false;
  // A size that is given must be positive; zero stands for "not given" and comes only from the
  // two-number form.
  if (count == 4 && (values[2] <= 0 || values[3] <= 0)) return false;
  position = StampPosition{StampCorner::Custom, values[0], values[1], values[2], values[3]};
  return true;
}

PageGeometry ReadPageGeometry(const SourcePdf& source, int64_t page, std::string_view fallbackBody) {
  PageAttributes values;
  const auto listed = std::find(source.pages.begin(), source.pages.end(), page);
  const size_t index = static_cast<size_t>(listed - source.pages.begin());
  // pageAttributes is indexed like pages. A page without an entry there is read from its own
  // dictionary, which leaves out what it would inherit from its parents.
  if (listed != source.pages.end() && index < source.pageAttributes.size()) {
    values = source.pageAttributes[index];
  } else {
    const std::string body = PageBodyOr(source, page, fallbackBody);
    values = {std::string(Value(body, "MediaBox")), std::string(Value(body, "CropBox")),
              std::string(Value(body, "Rotate"))};
  }
  PageGeometry geometry;
  const bool haveMedia = ReadBoxText(values.mediaBox, geometry.mediaBox);
  // A missing or unusable /CropBox means the whole media box. When the media box itself is
  // unusable, the crop box is ignored too and both take PageGeometry's default.
  if (!ReadBoxText(values.cropBox, geometry.cropBox) || !haveMedia) geometry.cropBox = geometry.mediaBox;
  int64_t rotate = 0;
  size_t at = 0;
  if (ScanInteger(values.rotate, at, rotate)) {
    // Brings negative and large angles into 0 to 359: -90 becomes 270, and 450 becomes 90.
    geometry.rotate = static_cast<int>(((rotate % 360) + 360) % 360);
    if (geometry.rotate % 90 != 0) geometry.rotate = 0;  // not a valid /Rotate
  }
  return geometry;
}

// What a viewer shows is the part of the crop box that lies on the media box. If the two do not
// meet, the media box is used, so the result is not empty.
PageBox VisibleBox(const PageGeometry& page) {
  const PageBox& m = page.mediaBox;
  const PageBox& c = page.cropBox;
  const PageBox both{std::max(m.x0, c.x0), std::max(m.y0, c.y0), std::min(m.x1, c.x1), std::min(m.y1, c.y1)};
  if (both.width() <= 0 || both.height() <= 0) return m;
  return both;
}

// Builds the rows first, then shapes them into fonts, then measures them. That order matters: the
// fonts know the rows by position, and the measuring needs the fonts.
StampText BuildStampText(std::string_view signerNameUtf8, std::time_t time, const StampDetails& details) {
  StampText text;
  text.rows.push_back({kStampFirstLine, kStampTextSize});
  // Each line of the name on its own row; CR LF and CR count as line breaks.
  std::string name(signerNameUtf8);
  for (size_t at = 0; (at = name.find('\r', at)) != std::string::npos;)
    name.replace(at, name.compare(at, 2, "\r\n") == 0 ? 2 : 1, "\n");
  size_t start = 0;
  do {
    const size_t end = std::min(name.find('\n', start), name.size());
    const std::string line(TrimSpace(std::string_view(name).substr(start, end - start)));
    // Blank lines of the name are dropped, so "A\r\n\r\nB" gives two rows. A wholly empty name
    // still gets one empty row.
    if (!line.empty() || name.empty()) text.rows.push_back({line, kStampNameSize});
    start = end + 1;
  } while (start <= name.size());
  text.rows.push_back({sign_text::StampDate(MomentText(static_cast<int64_t>(time))), kStampTextSize});
  if (!details.reason.empty()) text.rows.push_back({sign_text::StampReason(details.reason), kStampTextSize});
  if (!details.location.empty())
    text.rows.push_back({sign_text::StampPlace(details.location), kStampTextSize});

  std::vector<std::string> lines;
  for (const StampRow& row : text.rows) lines.push_back(row.text);
  // All rows are shaped together so that they share fonts. The set is held by a shared pointer, so
  // copies of the StampText do not copy font data.
  auto fonts = std::make_shared<pdffont::FontSet>(pdffont::FontSet::Shape(lines));
  if (!fonts->empty()) {
    text.fonts = std::move(fonts);
    // With fonts available, the warning names the characters that none of them can draw.
    if (!text.fonts->missing().empty()) text.warning = sign_text::MissingGlyphs(text.fonts->missing());
  } else {
    for (const StampRow& row : text.rows)
      if (Utf8ToWinAnsi(row.text).find('?') != std::string::npos && row.text.find('?') == std::string::npos) {
        // A '?' that shows up only after the conversion stands for a character WinAnsi lacks; one
        // the user typed causes no warning. One such row is enough.
        text.warning = sign_text::kNoTrueTypeFonts;
        break;
      }
  }
  // The height starts with the padding above and below, and each row adds its line height.
  double widest = 0, height = 2 * kStampPadY;
  for (size_t i = 0; i < text.rows.size(); ++i) {
    widest = std::max(widest, RowWidth(text, i));
    height += RowHeight(text.rows[i].size);
  }
  // The width is kept between the two limits; a row too wide for the upper one is set smaller by
  // StampContentStream. The height has no limit here, as LayOutStamp deals with small pages.
  text.width = std::clamp(std::ceil(widest + 2 * kStampPadX), kStampMinWidth, kStampMaxWidth);
  text.height = std::ceil(height);
  return text;
}

// Draws in the box's own coordinates, with the origin at the lower left. The 0.5-point frame runs
// 0.25 inside the box, so its outer edge meets the border without being cut by /BBox. The clip set
// before the text lasts until the closing Q.
std::string StampContentStream(const StampText& text, double boxWidth, double boxHeight) {
  // A white ground (readable over any page), a thin frame inside the box, then
  // the rows clipped to it.
  std::string out = "q 1 g 0 0 " + Number(boxWidth) + " " + Number(boxHeight) + " re f Q\n" +
                    "q 0.5 w 0 0 0 RG 0.25 0.25 " + Number(boxWidth - 0.5) + " " + Number(boxHeight - 0.5) +
                    " re S Q\nq 0.5 0.5 " + Number(boxWidth - 1) + " " + Number(boxHeight - 1) +
                    " re W n\nBT 0 0 0 rg\n";
  double top = boxHeight - kStampPadY;
  const double room = boxWidth - 2 * kStampPadX;
  for (size_t i = 0; i < text.rows.size(); ++i) {
    double size = text.rows[i].size;
    // With 180 points of room, a row 225 wide at size 10 is set at size 8. If even
    // kStampMinTextSize is too wide, the clip cuts the end of the row.
    const double width = RowWidth(text, i);
    // A row wider than the box is set smaller, down to the least readable size.
    if (width > room && width > 0) size = std::max(kStampMinTextSize, size * room / width);
    const double baseline = top - size * 0.95;  // empirical: ascent of sans fonts
    // Steps by the row's nominal size, not the reduced one, so that the rows fill the height
    // BuildStampText added up.
    top -= RowHeight(text.rows[i].size);
    // Tm sets an absolute position, so a row does not depend on where the previous one ended.
    out += "1 0 0 1 " + Number(kStampPadX) + " " + Number(baseline) + " Tm\n";
    if (text.fonts) {
      out += text.fonts->ShowLine(i, size, "F");
    } else {
      out += "/Ft0 " + Number(size) + " Tf (" + PdfEscapeLiteral(Utf8ToWinAnsi(text.rows[i].text)) + ") Tj\n";
    }
  }
  out += "ET Q\n";
  return out;
}

// Turns a user-space rectangle, such as StampLayout::rect, back into the page as displayed.
PageBox ShownRect(const PageGeometry& page, const PageBox& userRect) {
  return UserToDisplayed(VisibleBox(page), page.rotate, userRect);
}

// Works in displayed coordinates, where "right" and "up" are what the reader sees, and converts to
// user space at the end. An early return leaves `fits` false and the reason in `warning`. `taken`
// is in user space; `ink` may be null. Neither is considered for a custom rectangle, which goes
// where it was drawn.
StampLayout LayOutStamp(const PageGeometry& page, const StampText& text, const StampPosition& position,
                        const std::vector<PageBox>& taken, const PageInk* ink) {
  StampLayout layout;
  layout.rotate = page.rotate;
  const PageBox visible = VisibleBox(page);
  // A quarter turn swaps the sides: a 612 x 792 page is shown 792 wide and 612 high.
  const bool turned = page.rotate == 90 || page.rotate == 270;
  const double dw = turned ? visible.height() : visible.width();
  const double dh = turned ? visible.width() : visible.height();
  const double w = text.width, h = text.height;
  // The scale at which the stamp's ordinary rows reach the least readable size.
  const double minScale = kStampMinTextSize / kStampTextSize;
  PageBox d;  // the stamp in displayed coordinates

  if (position.corner == StampCorner::Custom) {
    double rw = position.width > 0 ? position.width : w;
    double rh = position.height > 0 ? position.height : h;
    // The size is cut to the page before the position is clamped, because std::clamp needs an
    // upper bound that is not below the lower one.
    rw = std::min(rw, dw), rh = std::min(rh, dh);
    const double x = std::clamp(position.x, 0.0, dw - rw);
    const double y = std::clamp(position.y, 0.0, dh - rh);
    if (rw < 1 || rh < 1) {
      layout.warning = sign_text::kRectangleOutside;
      return layout;
    }
    // Warns when the rectangle had to be moved or made smaller to stay on the page.
    if (x != position.x || y != position.y || rw < (position.width > 0 ? position.width : w) ||
        rh < (position.height > 0 ? position.height : h))
      layout.warning = sign_text::kFittedToPage;
    // The smaller ratio makes the text fit both ways. A 200 x 60 text in a 400 x 90 rectangle gets
    // scale 1.5 and a box of 266.67 x 60, which has the rectangle's proportions, so the viewer
    // enlarges it without distortion.
    layout.scale = std::min(rw / w, rh / h);
    // In a drawn rectangle, text that is too small only brings a warning; in a corner the stamp is
    // left out.
    if (layout.scale < minScale)
      JoinWarning(layout.warning, sign_text::TextTooSmall(FormatReal(kStampMinTextSize)));
    d = {x, y, x + rw, y + rh};
    layout.boxWidth = rw / layout.scale;
    layout.boxHeight = rh / layout.scale;
  } else {
    // Margins shrink on small pages, then the stamp itself.
    double mx = kStampLeft, my = kStampFirstBottom;
    double scale = 1;
    // A text 200 wide on a page 220 wide gets margins of 10, unless kStampEdge is more. Only when
    // the margins are at that least value and the text still does not fit is the stamp scaled
    // down.
    if (w + 2 * mx > dw) mx = std::max(kStampEdge, (dw - w) / 2);
    if (h + 2 * my > dh) my = std::max(kStampEdge, (dh - h) / 2);
    if (w * scale + 2 * mx > dw) scale = (dw - 2 * mx) / w;
    // Takes the smaller of the two scales, so that width and height shrink alike.
    if (h * scale + 2 * my > dh) scale = std::min(scale, (dh - 2 * my) / h);
    if (scale < minScale) {
      layout.warning = sign_text::kPageTooSmall;
      return layout;
    }
    if (scale < 1) layout.warning = sign_text::kStampReduced;
    const double sw = w * scale, sh = h * scale;
    const bool right =
        position.corner == StampCorner::LowerRight || position.corner == StampCorner::UpperRight;
    const bool upper =
        position.corner == StampCorner::UpperLeft || position.corner == StampCorner::UpperRight;
    const double u0 = right ? dw - mx - sw : mx;
    std::vector<PageBox> takenShown;
    // Earlier stamps are converted once, so that they can be compared with `d` in the same
    // coordinates.
    for (const PageBox& r : taken) takenShown.push_back(UserToDisplayed(visible, page.rotate, r));
    bool found = false;
    // Stacked stamps go up from the bottom (down from the top) while they fit.
    for (int slot = 0; slot < 10000 && !found; ++slot) {
      // Slots are steps of this stamp's own height plus the gap; an earlier, taller stamp may
      // therefore block more than one.
      const double v0 = upper ? dh - my - sh - slot * (sh + kStampGap) : my + slot * (sh + kStampGap);
      // The tolerance matters when a margin was computed to fit exactly: rounding could otherwise
      // push the first slot out of bounds.
      if (v0 < my - 1e-9 || v0 + sh > dh - my + 1e-9) break;
      d = {u0, v0, u0 + sw, v0 + sh};
      found = std::none_of(takenShown.begin(), takenShown.end(),
                           [&](const PageBox& t) { return Overlaps(t, d); });
    }
    if (!found) {
      layout.warning = sign_text::kNoRoomLeft;
      return layout;
    }
    if (ink != nullptr && ink->Usable()) {
      // Nothing the page draws goes under the stamp: the blank place nearest
      // the corner's, kept off the paper's edge as far as the margins allow.
      const InkMap map(*ink, dw, dh);
      // The corner's place is kept when it is blank. The ink map is built at the displayed size,
      // as `d` is.
      if (map.Covers(d)) {
        double u = 0, v = 0;
        // Earlier stamps are passed along, so that moving off the page's content does not land on
        // one of them. If no blank place exists, the stamp stays in its corner and is marked as
        // covering content.
        if (map.FindBlank(sw, sh, std::min({kStampInkEdge, mx, my}), d.x0, d.y0, takenShown, u, v)) {
          d = {u, v, u + sw, v + sh};
        } else {
          layout.coversContent = true;
        }
      }
    }
    layout.scale = scale;
    // The box keeps the text's natural size even when the stamp is reduced; only /Rect shrinks.
    // Pages of different sizes can thus share one appearance.
    layout.boxWidth = w;
    layout.boxHeight = h;
  }
  layout.rect = DisplayedToUser(visible, page.rotate, d);
  layout.fits = true;
  return layout;
}

// Lays out the stamp on each selected page and counts the further objects it needs, before any is
// written. No valid page gives an empty plan, which goes with an invisible signature.
// AppendFieldObjects must later get the same indices, since it matches its pages to plan.pages by
// position.
StampPlan PlanStamps(const SourcePdf& source, const std::vector<size_t>& pageIndices, const StampText& text,
                     const StampPosition& position, std::string_view referenceBody,
                     const StampInkFunction& ink) {
  StampPlan plan;
  std::vector<int64_t> pages;
  std::vector<size_t> kept;  // the index of each of `pages`
  for (size_t index : pageIndices)
    if (index < source.pages.size()) pages.push_back(source.pages[index]), kept.push_back(index);
  if (pages.empty()) return plan;
  // One tally serves all pages, so the source's objects are gone through once.
  const StampTally tally = TallySignatureStamps(source);
  // Appends to the plan's lists, so it must be called for 0, 1, 2 and so on, without gaps.
  const auto place = [&](size_t i, const PageInk* drawn) {
    // The reference body belongs to the first selected page, as in AppendFieldObjects.
    const std::string_view fallback = i == 0 ? referenceBody : std::string_view();
    const PageGeometry attributes = ReadPageGeometry(source, pages[i], fallback);
    StampLayout layout = LayOutStamp(attributes, text, position, tally.RectsOn(pages[i]), drawn);
    if (layout.coversContent) {
      JoinWarning(plan.warning, sign_text::CoversContent(FormatInteger(static_cast<int64_t>(kept[i] + 1))));
    }
    if (!layout.warning.empty()) {
      const bool several = pages.size() > 1 || pageIndices.size() > 1;
      JoinWarning(plan.warning, several ? sign_text::OnPage(FormatInteger(static_cast<int64_t>(kept[i] + 1)),
                                                            layout.warning)
                                        : layout.warning);
    }
    // Looks for an appearance with the same rotation and box. Pages turned by 0, 90 and 0 need two
    // appearances, and appearanceOf becomes 0, 1, 0.
    size_t shared = plan.appearances.size();
    for (size_t a = 0; a < plan.appearances.size(); ++a) {
      const StampLayout& other = plan.appearances[a];
      if (other.rotate == layout.rotate && std::fabs(other.boxWidth - layout.boxWidth) < 0.01 &&
          std::fabs(other.boxHeight - layout.boxHeight) < 0.01)
        shared = a;
    }
    if (layout.fits && shared == plan.appearances.size()) plan.appearances.push_back(layout);
    // For a page without a stamp the 0 only keeps the list aligned; `fits` is tested before it is
    // used.
    plan.appearanceOf.push_back(layout.fits ? shared : 0);
    plan.pages.push_back(std::move(layout));
  };
  // Pages are laid out in order as their ink comes (one page's map at a
  // time, however long the document); a page the ink skips, and every page
  // of a drawn rectangle, goes without.
  size_t next = 0;
  // The walk below compares page indices in ascending order, so an unsorted selection is laid out
  // without ink.
  if (position.corner != StampCorner::Custom && ink && std::is_sorted(kept.begin(), kept.end())) {
    // `drawn` is used only during the call, as the next page's map may replace it. Pages before
    // the reported one had no ink and are placed first to keep the order.
    ink(kept, [&](size_t pageIndex, const PageInk& drawn) {
      while (next < kept.size() && kept[next] < pageIndex) place(next++, nullptr);
      if (next < kept.size() && kept[next] == pageIndex) place(next++, &drawn);
    });
  }
  while (next < pages.size()) place(next++, nullptr);
  JoinWarning(plan.warning, text.warning);
  // Also guarantees at least one appearance, so that the size() - 1 below cannot wrap around.
  if (plan.appearances.empty()) {
    // Several pages share the appearance objects even when none fits.
    StampLayout natural = plan.pages.front();
    natural.boxWidth = text.width, natural.boxHeight = text.height;
    plan.appearances.push_back(natural);
  }
  const size_t fonts = text.fonts ? text.fonts->fontCount() : 0;
  // The first font's main object and the first appearance have numbers of their own in
  // ObjectNumbers, hence the two subtractions. Two fonts of six objects and two appearances need
  // 11 + 1 = 12 more.
  plan.extraObjects = (fonts > 0 ? pdffont::kObjectsPerFont * fonts - 1 : 0) + (plan.appearances.size() - 1);
  // NeedAppearances asks viewers to build the widgets' appearances themselves, which could replace
  // the stamp's. If some widget still depends on that, the stamp is shown by an annotation of its
  // own instead of by the signature's widget.
  plan.separateStamps = source.acroKind != AcroFormKind::None &&
                        Value(source.acroForm, "NeedAppearances") == "true" &&
                        !EveryWidgetHasAppearance(source);
  // One more object for each page where the stamp fits, the same condition under which
  // AssignStampNumbers takes a number.
  if (plan.separateStamps)
    plan.extraObjects += static_cast<size_t>(
        std::count_if(plan.pages.begin(), plan.pages.end(), [](const StampLayout& l) { return l.fits; }));
  return plan;
}

// Writes the field, its widgets, the changed pages and form, and the stamp in one of three
// layouts. `numbers` must have been reserved for this same plan, including its extraObjects.
void AppendFieldObjects(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers,
                        const std::vector<size_t>& pageIndices, std::string_view fieldName,
                        const StampText& text, std::string_view referenceBody, const StampPlan& plan) {
  if (source.pages.empty()) return;
  std::vector<int64_t> pages;
  // The same filter as in PlanStamps, so that position i means the same page in both.
  for (size_t index : pageIndices)
    if (index < source.pages.size()) pages.push_back(source.pages[index]);
  if (pages.empty()) {
    AppendInvisibleLayout(writer, source, numbers, fieldName, referenceBody);
  } else if (pages.size() == 1) {
    AppendOnePageLayout(writer, source, numbers, pages[0], fieldName, text, referenceBody, plan);
  } else {
    AppendSeveralPageLayout(writer, source, numbers, pages, fieldName, text, pages[0], referenceBody, plan);
  }
}
