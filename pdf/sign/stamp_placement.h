// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a corner stamp goes so that it covers nothing on the page: what the
// page draws, as a coarse bitmap of the page as displayed, and the search
// for the blank place nearest the chosen corner.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct PageBox;

// What a page draws, as it is displayed (its visible box, turned by
// /Rotate): `width` × `height` pixels, row 0 at the top, non-zero where
// something is drawn.
struct PageInk {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> ink;
  bool Usable() const {
    return width > 0 && height > 0 && ink.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
  }
};

// Receives the ink of one page (0-based index) of the document being signed.
using PageInkTaker = std::function<void(size_t pageIndex, const PageInk& ink)>;
// The ink of the pages `pageIndices` (0-based, ascending) of the document
// being signed, asked all at once so that they can be rendered in one run:
// each page whose ink is known goes to `take`, in that order, one at a time
// (a page never given keeps its stamp where it was chosen).
using StampInkFunction =
    std::function<void(const std::vector<size_t>& pageIndices, const PageInkTaker& take)>;
// A StampInkFunction that asks `one` for each page in turn; `one` returns
// false when it cannot know the page.
StampInkFunction InkOfEachPage(std::function<bool(size_t pageIndex, PageInk& ink)> one);

// Least distance, in points, between the stamp and what the page draws: the
// map's own grain (a pixel is 2 pt at the resolution pdf/ink uses) and a
// text line's room below its baseline, which its glyphs seldom fill.
inline constexpr double kStampInkClearance = 6;

// A page of `pageWidth` × `pageHeight` displayed points and its ink, for the
// questions the stamp asks.
class InkMap {
 public:
  InkMap(const PageInk& ink, double pageWidth, double pageHeight);
  // Whether anything is drawn inside `box` (displayed points, from the lower
  // left) grown by `clearance` on every side.
  bool Covers(const PageBox& box, double clearance = kStampInkClearance) const;
  // The lower-left corner of a `width` × `height` place clear of ink and of
  // `taken`, at least `edge` points inside the page, nearest to
  // (`preferredX`, `preferredY`); false when there is none.
  bool FindBlank(double width, double height, double edge, double preferredX, double preferredY,
                 const std::vector<PageBox>& taken, double& x, double& y) const;

 private:
  // Ink pixels in the rectangle of pixel columns [c0, c1) and rows [r0, r1).
  int64_t Count(int32_t c0, int32_t r0, int32_t c1, int32_t r1) const;
  int32_t width_, height_;
  double pageWidth_, pageHeight_;
  std::vector<int64_t> sums_;  // summed-area table, (width + 1) × (height + 1)
};
