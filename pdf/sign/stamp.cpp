#include "pdf/sign/stamp.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "pdf/sign/pdf_strings.h"

namespace {

// Page numbers are compared with the page count only, so digits beyond this
// need not be kept (and cannot overflow).
constexpr uint64_t kPageNumberCap = uint64_t{1} << 62;

// Helvetica advance widths at 7.5 pt, rounded into a few classes (empirical).
constexpr double kWidthNarrowPunct = 2.1;  // space , - . :
constexpr double kWidthThin = 1.9;         // ! ' I i l
constexpr double kWidthWide = 6.3;         // M m W w
constexpr double kWidthNarrow = 2.6;       // f j r t
constexpr double kWidthCapital = 5.1;
constexpr double kWidthDigit = 4.2;
constexpr double kWidthLower = 3.9;
constexpr double kWidthOther = 4.0;

constexpr const char* kStampFirstLine = "Firmado digitalmente por:";
constexpr const char* kStampDatePrefix = "Fecha: ";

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

double CharWidth(uint8_t c) {
  switch (c) {
    case ' ': case ',': case '-': case '.': case ':': return kWidthNarrowPunct;
    case '!': case '\'': case 'I': case 'i': case 'l': return kWidthThin;
    case 'M': case 'm': case 'W': case 'w': return kWidthWide;
    case 'f': case 'j': case 'r': case 't': return kWidthNarrow;
    default: break;
  }
  if (c >= 'A' && c <= 'Z') return kWidthCapital;
  if (c >= '0' && c <= '9') return kWidthDigit;
  if (c >= 'a' && c <= 'z') return kWidthLower;
  return kWidthOther;
}

std::string_view Value(std::string_view body, std::string_view key) {
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end)) return {};
  return TrimSpace(body.substr(start, end - start));
}

// Four numbers of a rectangle value "[a b c d]".
bool ReadBox(std::string_view value, double box[4]) {
  size_t pos = 0;
  while (pos < value.size() && (value[pos] == '[' || IsPdfSpace(static_cast<uint8_t>(value[pos]))))
    ++pos;
  for (int i = 0; i < 4; ++i)
    if (!ScanReal(value, pos, box[i])) return false;
  return true;
}

bool IsSignatureWidget(const SourcePdf& source, std::string_view body) {
  if (Value(body, "FT") == "/Sig") return true;
  if (Value(body, "Subtype") != "/Widget") return false;
  int64_t parent = 0;
  std::string parentBody;
  return GetReference(body, "Parent", parent) &&
         ReadObjectDict(source, parent, parentBody) &&
         Value(parentBody, "FT") == "/Sig";
}

// Visible signature widgets of the source by page, read in one pass over the
// objects so that stamping many pages does not re-read the file per page.
struct StampTally {
  int everyPage = 0;                  // widgets without a /P
  std::map<int64_t, int> byPage;      // widgets with a /P
  int On(int64_t page) const {
    const auto found = byPage.find(page);
    return everyPage + (found == byPage.end() ? 0 : found->second);
  }
};

StampTally TallySignatureStamps(const SourcePdf& source) {
  StampTally tally;
  std::string body;
  for (const auto& [number, offset] : source.index) {
    if (!ReadObjectDict(source, number, body)) continue;
    if (!IsSignatureWidget(source, body)) continue;
    double rect[4];
    if (!ReadBox(Value(body, "Rect"), rect) || rect[2] <= rect[0] || rect[3] <= rect[1]) continue;
    int64_t page = 0;
    if (GetReference(body, "P", page))
      ++tally.byPage[page];
    else
      ++tally.everyPage;
  }
  return tally;
}

std::string PageBodyOr(const SourcePdf& source, int64_t page, std::string_view fallback) {
  std::string body;
  if (!ReadObjectDict(source, page, body)) body = fallback;
  return body;
}

std::string AppearanceRef(const ObjectNumbers& numbers) {
  return " /AP << /N " + Ref(numbers.appearance) + " >>";
}

void AppendInvisibleLayout(UpdateWriter& writer, const SourcePdf& source,
                           const ObjectNumbers& numbers, std::string_view fieldName,
                           std::string_view referenceBody) {
  const int64_t last = source.pages.back();
  AddPageAnnotation(writer, source, last, numbers.field, referenceBody);
  UpdateAcroForm(writer, source, numbers);
  AppendObject(writer, numbers.field,
               "<< /Type /Annot /Subtype /Widget /FT /Sig /T (" + std::string(fieldName) +
                   ") /Rect [0 0 0 0] /F 4 /P " + Ref(last) + " /V " + Ref(numbers.signature) +
                   " >>");
}

void AppendOnePageLayout(UpdateWriter& writer, const SourcePdf& source,
                         const ObjectNumbers& numbers, int64_t page, std::string_view fieldName,
                         const StampText& text, std::string_view referenceBody) {
  const std::string body = PageBodyOr(source, page, referenceBody);
  const StampPlacementResult placement = PlaceStamp(body, CountSignatureStamps(source, page));
  AddPageAnnotation(writer, source, page, numbers.field, referenceBody);
  UpdateAcroForm(writer, source, numbers);
  std::string field = "<< /Type /Annot /Subtype /Widget /FT /Sig /T (" + std::string(fieldName) +
                      ") /Rect " + StampRect(placement, text.width) + " /F 4 /P " + Ref(page) +
                      " /V " + Ref(numbers.signature);
  if (placement.fits) field += AppearanceRef(numbers);
  field += " >>";
  AppendObject(writer, numbers.field, field);
  if (!placement.fits) return;
  AppendObject(writer, numbers.font, StampFontBody());
  AppendObject(writer, numbers.appearance, StampAppearanceBody(text, numbers.font));
}

void AppendSeveralPageLayout(UpdateWriter& writer, const SourcePdf& source,
                             const ObjectNumbers& numbers, const std::vector<int64_t>& pages,
                             std::string_view fieldName, const StampText& text,
                             int64_t referencePage, std::string_view referenceBody) {
  AppendObject(writer, numbers.font, StampFontBody());
  AppendObject(writer, numbers.appearance, StampAppearanceBody(text, numbers.font));
  const StampTally tally = TallySignatureStamps(source);
  std::string kids;
  for (size_t i = 0; i < pages.size() && i < numbers.widgets.size(); ++i) {
    const int64_t page = pages[i], widget = numbers.widgets[i];
    const std::string_view fallback = page == referencePage ? referenceBody : std::string_view();
    const std::string body = PageBodyOr(source, page, fallback);
    const StampPlacementResult placement = PlaceStamp(body, tally.On(page));
    AddPageAnnotation(writer, source, page, widget, fallback);
    // Each widget repeats the field's /V: poppler-based readers take a kid that
    // has a /Parent for a field of its own and would call it unsigned.
    std::string annot = "<< /Type /Annot /Subtype /Widget /Parent " + Ref(numbers.field) +
                        " /P " + Ref(page) + " /F 4 /Rect " + StampRect(placement, text.width) +
                        " /V " + Ref(numbers.signature);
    if (placement.fits) annot += AppearanceRef(numbers);
    annot += " >>";
    AppendObject(writer, widget, annot);
    kids += (kids.empty() ? "" : " ") + Ref(widget);
  }
  UpdateAcroForm(writer, source, numbers);
  AppendObject(writer, numbers.field,
               "<< /FT /Sig /T (" + std::string(fieldName) + ") /V " + Ref(numbers.signature) +
                   " /Kids [" + kids + "] >>");
}

}  // namespace

PageSelection SelectStampPages(const StampPlacement& placement, size_t pageCount) {
  PageSelection selection;
  if (pageCount == 0) return selection;
  switch (placement.mode) {
    case StampMode::FirstPage: selection.pages = {0}; break;
    case StampMode::LastPage: selection.pages = {pageCount - 1}; break;
    case StampMode::AllPages:
      for (size_t i = 0; i < pageCount; ++i) selection.pages.push_back(i);
      break;
    case StampMode::ListedPages:
      selection.pages = ParsePageList(placement.pages, pageCount);
      if (selection.pages.empty() && !placement.pages.empty())
        selection.warning = "stampList \"" + placement.pages +
                            "\" no contiene indices validos para este documento (" +
                            FormatInteger(static_cast<int64_t>(pageCount)) +
                            " paginas); se usa firma invisible.";
      break;
    default: break;  // Invisible, and any value outside the enumeration
  }
  return selection;
}

std::vector<size_t> ParsePageList(std::string_view text, size_t pageCount) {
  std::set<size_t> chosen;
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && (text[pos] == ',' || text[pos] == ' ')) ++pos;
    if (pos >= text.size()) break;
    const uint64_t a = ReadDigits(text, pos);
    if (a == 0) {
      ++pos;  // not a page number: pass one character over
      continue;
    }
    uint64_t b = a;
    if (pos < text.size() && text[pos] == '-') {
      ++pos;
      if (pos >= text.size()) break;  // an open range ends the list
      b = ReadDigits(text, pos);
      if (b < a) continue;
    }
    for (uint64_t page = a; page <= b && page <= pageCount; ++page)
      chosen.insert(static_cast<size_t>(page - 1));
  }
  return std::vector<size_t>(chosen.begin(), chosen.end());
}

int CountSignatureStamps(const SourcePdf& source, int64_t page) {
  return TallySignatureStamps(source).On(page);
}

StampPlacementResult PlaceStamp(std::string_view pageBody, int slot) {
  double top = kStampDefaultTop;
  double box[4];
  size_t start = 0, end = 0;
  if (FindKey(pageBody, "MediaBox", start, end) &&
      ReadBox(TrimSpace(pageBody.substr(start, end - start)), box))
    top = std::max(box[1], box[3]) - kStampTopClearance;
  StampPlacementResult result;
  result.y0 = kStampFirstBottom + kStampStep * slot;
  result.y1 = result.y0 + kStampHeight;
  result.fits = top >= result.y1;
  return result;
}

double EstimateTextWidth(std::string_view bytes) {
  double width = 0;
  for (char c : bytes) width += CharWidth(static_cast<uint8_t>(c));
  return width;
}

std::string StampDate(std::string_view utc) {
  if (utc.size() < 12) return std::string(utc);
  const auto two = [&](size_t at) { return std::string(utc.substr(at, 2)); };
  return "20" + two(0) + "-" + two(2) + "-" + two(4) + " " + two(6) + ":" + two(8) + ":" +
         two(10) + " UTC";
}

StampText BuildStampText(std::string_view signerNameUtf8, std::string_view utc) {
  StampText text;
  text.lines[0] = kStampFirstLine;
  text.lines[1] = Utf8ToWinAnsi(signerNameUtf8);
  text.lines[2] = kStampDatePrefix + Utf8ToWinAnsi(StampDate(utc));
  double widest = 0;
  for (const std::string& line : text.lines) widest = std::max(widest, EstimateTextWidth(line));
  text.width = std::clamp(std::ceil(widest + kStampPadding), kStampMinWidth, kStampMaxWidth);
  return text;
}

std::string StampRect(const StampPlacementResult& placement, double width) {
  if (!placement.fits) return "[0 0 0 0]";
  return "[" + FormatReal(kStampLeft) + " " + FormatReal(placement.y0) + " " +
         FormatReal(kStampLeft + width) + " " + FormatReal(placement.y1) + "]";
}

std::string StampContentStream(const StampText& text) {
  return "BT /Ft0 7.5 Tf 0 0 0 rg 4 22 Td (" + PdfEscapeLiteral(text.lines[0]) + ") Tj 0 -9 Td (" +
         PdfEscapeLiteral(text.lines[1]) + ") Tj 0 -9 Td (" + PdfEscapeLiteral(text.lines[2]) +
         ") Tj ET\n";
}

std::string StampFontBody() {
  return "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
}

std::string StampAppearanceBody(const StampText& text, int64_t fontNumber) {
  const std::string content = StampContentStream(text);
  return "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 " + FormatReal(text.width) +
         " " + FormatReal(kStampHeight) + "] /Resources << /Font << /Ft0 " + Ref(fontNumber) +
         " >> >> /Length " + FormatInteger(static_cast<int64_t>(content.size())) +
         " >>\nstream\n" + content + "endstream";
}

void AppendFieldObjects(UpdateWriter& writer, const SourcePdf& source,
                        const ObjectNumbers& numbers, const std::vector<size_t>& pageIndices,
                        std::string_view fieldName, const StampText& text,
                        std::string_view referenceBody) {
  if (source.pages.empty()) return;
  std::vector<int64_t> pages;
  for (size_t index : pageIndices)
    if (index < source.pages.size()) pages.push_back(source.pages[index]);
  if (pages.empty()) {
    AppendInvisibleLayout(writer, source, numbers, fieldName, referenceBody);
  } else if (pages.size() == 1) {
    AppendOnePageLayout(writer, source, numbers, pages[0], fieldName, text, referenceBody);
  } else {
    AppendSeveralPageLayout(writer, source, numbers, pages, fieldName, text, pages[0],
                            referenceBody);
  }
}
