#pragma once
// Which pages carry the visible stamp of a signature, where it goes, and the
// field, widget, font and appearance objects that show it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/update_writer.h"

enum class StampMode : int32_t {
  Invisible = 0,
  FirstPage = 1,
  LastPage = 2,
  AllPages = 3,
  ListedPages = 4,  // the pages typed in StampPlacement::pages
};

struct StampPlacement {
  StampMode mode = StampMode::Invisible;
  std::string pages;  // e.g. "1, 3, 5-8"; only for ListedPages
};

// Stamp geometry in PDF user-space points.
inline constexpr double kStampLeft = 50;
inline constexpr double kStampFirstBottom = 40;
inline constexpr double kStampStep = 36;
inline constexpr double kStampHeight = 32;
inline constexpr double kStampTopClearance = 20;
inline constexpr double kStampDefaultTop = 822;  // A4 (842) minus the clearance
inline constexpr double kStampPadding = 9;
inline constexpr double kStampMinWidth = 160;
inline constexpr double kStampMaxWidth = 420;

struct StampPlacementResult {
  double y0 = 0;  // bottom
  double y1 = 0;  // top
  bool fits = false;
};

struct StampText {
  std::array<std::string, 3> lines;  // Windows-1252 bytes, not yet escaped
  double width = 0;                  // W, a whole number in 160 ... 420
};

struct PageSelection {
  std::vector<size_t> pages;  // sorted distinct 0-based indices; empty = invisible
  std::string warning;        // a page list that selected nothing
};

PageSelection SelectStampPages(const StampPlacement& placement, size_t pageCount);
// 1-based numbers and ranges ("1, 3, 5-8") as sorted distinct 0-based indices
// below pageCount.
std::vector<size_t> ParsePageList(std::string_view text, size_t pageCount);

// Visible signature widgets already in the source on that page (widgets
// without /P count on every page, zero-size ones on none).
int CountSignatureStamps(const SourcePdf& source, int64_t page);
StampPlacementResult PlaceStamp(std::string_view pageBody, int slot);
// Helvetica 7.5 pt estimate, summed per byte.
double EstimateTextWidth(std::string_view bytes);
// "YYMMDDhhmmssZ" -> "20YY-MM-DD hh:mm:ss UTC"; shorter texts unchanged.
std::string StampDate(std::string_view utc);
// The three lines (name converted from UTF-8 to Windows-1252) and W.
StampText BuildStampText(std::string_view signerNameUtf8, std::string_view utc);
// "[50 y0 50+W y1]" when it fits, else "[0 0 0 0]".
std::string StampRect(const StampPlacementResult& placement, double width);

std::string StampContentStream(const StampText& text);
std::string StampFontBody();
std::string StampAppearanceBody(const StampText& text, int64_t fontNumber);

// Appends the field objects of one signature, in their fixed order:
//  - no page selected: the invisible widget-field on the document's last page;
//  - one page: that page, the form, the widget-field, then font and
//    appearance when the stamp fits;
//  - several: font, appearance, each page and its widget, the form, the field.
// `pageIndices` are 0-based indices into source.pages (as SelectStampPages
// gives them); `numbers` come from AllocateObjectNumbers with the same count.
// `referenceBody` is the body of the reference page (first selected page, else
// the last page), the fallback for unreadable pages.
void AppendFieldObjects(UpdateWriter& writer, const SourcePdf& source,
                        const ObjectNumbers& numbers, const std::vector<size_t>& pageIndices,
                        std::string_view fieldName, const StampText& text,
                        std::string_view referenceBody);
