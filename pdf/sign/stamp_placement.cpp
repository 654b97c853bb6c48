// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/stamp_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "pdf/sign/stamp.h"

// Turns a page's ink bitmap into a table of running sums, so that counting the drawn pixels of a
// rectangle takes four lookups however large it is. The constructor fills the table once. Covers
// converts a box in points to pixel columns and rows and asks Count. FindBlank walks a grid of
// positions and asks Covers about those nearer than the best so far. An unusable bitmap leaves a
// map of zero width, for which both questions answer false.
StampInkFunction InkOfEachPage(std::function<bool(size_t pageIndex, PageInk& ink)> one) {
  return [one = std::move(one)](const std::vector<size_t>& pageIndices, const PageInkTaker& take) {
    for (size_t page : pageIndices) {
      PageInk ink;
      if (one(page, ink)) take(page, ink);
    }
  };
}

InkMap::InkMap(const PageInk& ink, double pageWidth, double pageHeight)
    : width_(ink.Usable() ? ink.width : 0),
      height_(ink.Usable() ? ink.height : 0),
      pageWidth_(pageWidth),
      pageHeight_(pageHeight),
      sums_((static_cast<size_t>(width_) + 1) * (static_cast<size_t>(height_) + 1), 0) {
  const size_t stride = static_cast<size_t>(width_) + 1;
  for (int32_t r = 0; r < height_; ++r) {
    int64_t row = 0;
    for (int32_t c = 0; c < width_; ++c) {
      row +=
          ink.ink[static_cast<size_t>(r) * static_cast<size_t>(width_) + static_cast<size_t>(c)] != 0 ? 1 : 0;
      // Row 0 and column 0 of the table stay zero, so Count needs no special case at the top and
      // left edges.
      sums_[(static_cast<size_t>(r) + 1) * stride + static_cast<size_t>(c) + 1] =
          sums_[static_cast<size_t>(r) * stride + static_cast<size_t>(c) + 1] + row;
    }
  }
}

int64_t InkMap::Count(int32_t c0, int32_t r0, int32_t c1, int32_t r1) const {
  c0 = std::clamp(c0, 0, width_), c1 = std::clamp(c1, 0, width_);
  r0 = std::clamp(r0, 0, height_), r1 = std::clamp(r1, 0, height_);
  if (c0 >= c1 || r0 >= r1) return 0;
  const size_t stride = static_cast<size_t>(width_) + 1;
  const auto at = [&](int32_t r, int32_t c) {
    return sums_[static_cast<size_t>(r) * stride + static_cast<size_t>(c)];
  };
  // The area above and to the left has been subtracted twice, so it is added back once.
  return at(r1, c1) - at(r0, c1) - at(r1, c0) + at(r0, c0);
}

bool InkMap::Covers(const PageBox& box, double clearance) const {
  if (width_ == 0 || pageWidth_ <= 0 || pageHeight_ <= 0) return false;
  const double sx = width_ / pageWidth_, sy = height_ / pageHeight_;
  // Pixel rows count from the top; every pixel the grown box touches counts.
  const auto column = [&](double u) { return static_cast<int32_t>(std::floor(u * sx)); };
  const auto row = [&](double v) { return static_cast<int32_t>(std::floor((pageHeight_ - v) * sy)); };
  // The end column and row are exclusive, hence the + 1. At half a pixel per point, a box from 10
  // to 20 with clearance 6 spans 4 to 26 points: columns 2 up to but not including 14.
  return Count(column(box.x0 - clearance), row(box.y1 + clearance), column(box.x1 + clearance) + 1,
               row(box.y0 - clearance) + 1) > 0;
}

bool InkMap::FindBlank(double width, double height, double edge, double preferredX, double preferredY,
                       const std::vector<PageBox>& taken, double& x, double& y) const {
  if (width_ == 0 || width + 2 * edge > pageWidth_ || height + 2 * edge > pageHeight_) return false;
  // Candidates one pixel apart (a few points at the resolution of the map),
  // and the bounds themselves; the nearest clear one wins.
  const double step = std::max(1.0, std::min(pageWidth_ / width_, pageHeight_ / height_));
  const double maxX = pageWidth_ - edge - width, maxY = pageHeight_ - edge - height;
  double best = std::numeric_limits<double>::max();
  bool found = false;
  // The last step is cut to maxY, so the far bound is tried even when it is no whole number of
  // steps away.
  for (double v = edge;; v = std::min(v + step, maxY)) {
    for (double u = edge;; u = std::min(u + step, maxX)) {
      const double distance = std::hypot(u - preferredX, v - preferredY);
      // On a tie the place found first stays, and the costlier tests run only for nearer
      // candidates.
      if (distance < best) {
        const PageBox box{u, v, u + width, v + height};
        const bool clear = std::none_of(taken.begin(), taken.end(), [&](const PageBox& t) {
          return t.x0 < box.x1 && box.x0 < t.x1 && t.y0 < box.y1 && box.y0 < t.y1;
        });
        if (clear && !Covers(box)) {
          best = distance, x = u, y = v, found = true;
        }
      }
      if (u >= maxX) break;
    }
    if (v >= maxY) break;
  }
  return found;
}
