// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which pages carry the visible stamp of a signature, where it goes, and the
// field, widget, font and appearance objects that show it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/font/stamp_fonts.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/stamp_placement.h"
#include "pdf/sign/update_writer.h"

enum class StampMode : int32_t {
  Invisible = 0,
  FirstPage = 1,
  LastPage = 2,
  AllPages = 3,
  ListedPages = 4,  // the pages typed in StampPlacement::pages
};

// Where on the page the stamp goes, in the page's displayed orientation.
enum class StampCorner : int32_t {
  LowerLeft = 0,  // the default
  LowerRight = 1,
  UpperLeft = 2,
  UpperRight = 3,
  Custom = 4,  // the rectangle below
};

struct StampPosition {
  StampCorner corner = StampCorner::LowerLeft;
  // Custom: points from the visible box's lower-left corner as displayed;
  // width and height 0 take the stamp's own size.
  double x = 0, y = 0, width = 0, height = 0;
};

struct StampPlacement {
  StampPlacement(StampMode m = StampMode::Invisible, std::string p = {}, StampPosition at = {})
      : mode(m), pages(std::move(p)), position(at) {}
  StampMode mode = StampMode::Invisible;
  std::string pages;  // e.g. "1, 3, 5-8"; only for ListedPages
  StampPosition position;
};

// "abajo-izquierda", "abajo-derecha", "arriba-izquierda", "arriba-derecha" or
// "X,Y[,ANCHO,ALTO]" (non-negative numbers, sizes both given or neither, a
// dot for decimals). False for anything else.
bool ParseStampPosition(std::string_view text, StampPosition& position);

// Stamp geometry in PDF user-space points.
inline constexpr double kStampLeft = 50;         // in from the visible box's side
inline constexpr double kStampFirstBottom = 40;  // in from its bottom (or top)
inline constexpr double kStampGap = 4;           // between stacked stamps
inline constexpr double kStampEdge = 4;          // least margin on a small page
inline constexpr double kStampMinWidth = 160;
inline constexpr double kStampMaxWidth = 420;
// Details as large as a footnote of body text, so they read on paper; the
// name larger still.
inline constexpr double kStampTextSize = 9;
inline constexpr double kStampNameSize = 12;
// Smallest size a shrunk stamp may use for its body text; below it the stamp
// is left out with a warning.
inline constexpr double kStampMinTextSize = 5;
inline constexpr double kStampPadX = 4;
inline constexpr double kStampPadY = 2.5;
// A stamp moved clear of the page's content stays this far inside the paper
// (or as far as the page's margins allow), where printers still print.
inline constexpr double kStampInkEdge = 12;

// A rectangle in user space, normalised (x0 <= x1, y0 <= y1).
struct PageBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  bool operator==(const PageBox&) const = default;
};

// The page attributes that decide what is shown, as numbers.
struct PageGeometry {
  PageBox mediaBox{0, 0, 595, 842};  // A4 when the page has none
  PageBox cropBox{0, 0, 595, 842};   // the media box when absent
  int rotate = 0;                    // 0, 90, 180 or 270
};

// /MediaBox, /CropBox and /Rotate of the page as the reader found them,
// inherited through the page tree (ISO 32000-1 7.7.3.4); for a page the reader
// did not list, the keys of `fallbackBody` (or of the page's own body).
PageGeometry ReadPageGeometry(const SourcePdf& source, int64_t page, std::string_view fallbackBody = {});
// CropBox ∩ MediaBox; the media box when they do not meet.
PageBox VisibleBox(const PageGeometry& page);
// A rectangle of user space as the page shows it: points from the lower left
// of its visible box, turned by /Rotate.
PageBox ShownRect(const PageGeometry& page, const PageBox& userRect);

// One line of the stamp: UTF-8 text and its size in points.
struct StampRow {
  std::string text;
  double size = kStampTextSize;
};

// What the stamp says and how big it is at its natural size.
struct StampText {
  double width = 0;            // natural width, a whole number in 160 ... 420
  double height = 0;           // natural height
  std::vector<StampRow> rows;  // every line as drawn
  // The embedded fonts; null when no installed font serves (then Helvetica
  // with WinAnsi text, as the fixed layout had it).
  std::shared_ptr<const pdffont::FontSet> fonts;
  std::string warning;  // characters drawn as "?"
};

// What goes into the stamp besides the signer.
struct StampDetails {
  std::string reason, location;  // lines shown when not empty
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
// Helvetica 7.5 pt estimate, summed per byte.
double EstimateTextWidth(std::string_view bytes);
// The stamp of a signature made at `time`: a first line, the name (one line
// per line of the name, larger), "Fecha: " + MomentText (local time with its
// offset), and "Razón: ",
// "Lugar: " lines when given; set in embedded fonts when they can be found.
StampText BuildStampText(std::string_view signerNameUtf8, std::time_t time, const StampDetails& details = {});

// Where one page's stamp goes.
struct StampLayout {
  bool fits = false;
  PageBox rect;         // the widget's /Rect in user space
  int rotate = 0;       // the page's /Rotate, undone by the appearance's /Matrix
  double boxWidth = 0;  // the appearance's /BBox, upright, in stamp units
  double boxHeight = 0;
  double scale = 1;     // points on the page per stamp unit
  std::string warning;  // why it does not fit, or what was made smaller
  // A corner stamp found no blank place and covers what the page draws.
  bool coversContent = false;
};

// Places a stamp of the text's natural size on a page whose visible box and
// rotation are given, clear of the `taken` rectangles (earlier stamps, user
// space) for corner positions. With the page's `ink`, a corner stamp that
// would cover it moves to the blank place nearest its corner (or, when there
// is none, stays and says it covers content).
StampLayout LayOutStamp(const PageGeometry& page, const StampText& text, const StampPosition& position,
                        const std::vector<PageBox>& taken, const PageInk* ink = nullptr);

// The standard font of the fallback: Helvetica with WinAnsi text.
std::string StampFontBody();
// The appearance content for a box of that size (stamp units): a thin frame
// and the rows from the top, each fitted to the width.
std::string StampContentStream(const StampText& text, double boxWidth, double boxHeight);

// The stamps of one signature, decided before object numbers are given out:
// the layout of each stamped page and the appearances they share.
struct StampPlan {
  std::vector<StampLayout> pages;    // one per selected page, in order
  std::vector<size_t> appearanceOf;  // per page: index into `appearances`
  std::vector<StampLayout> appearances;
  size_t extraObjects = 0;  // numbers needed beyond ObjectNumbers' font and appearance
  // The source's form keeps /NeedAppearances true, so readers that honour it
  // redraw every widget (poppler draws a signature widget empty): the stamp
  // then goes into a locked stamp annotation of its own beside the widget.
  bool separateStamps = false;
  std::string warning;  // every page's warning, joined
};

// `ink`, when set, tells what each stamped page draws (see LayOutStamp).
StampPlan PlanStamps(const SourcePdf& source, const std::vector<size_t>& pageIndices, const StampText& text,
                     const StampPosition& position, std::string_view referenceBody,
                     const StampInkFunction& ink = nullptr);

// Appends the field objects of one signature, in their fixed order:
//  - no page selected: the invisible widget-field on the document's last page;
//  - one page: that page, the form, the widget-field, then font and
//    appearance when the stamp fits;
//  - several: font, appearance, each page and its widget, the form, the field.
// `pageIndices` are 0-based indices into source.pages (as SelectStampPages
// gives them); `numbers` come from AllocateObjectNumbers with the same count.
// `referenceBody` is the body of the reference page (first selected page, else
// the last page), the fallback for unreadable pages.
// `plan` comes from PlanStamps with the same pages; `numbers` from
// AllocateObjectNumbers with plan.extraObjects.
void AppendFieldObjects(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers,
                        const std::vector<size_t>& pageIndices, std::string_view fieldName,
                        const StampText& text, std::string_view referenceBody, const StampPlan& plan);
