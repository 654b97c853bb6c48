// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/page_compare.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Block side in pixels, and the channel difference that counts: anti-aliasing
// of identical drawing differs by a few levels at most.
constexpr int32_t kBlock = 8;
constexpr int kThreshold = 40;

// A pixel outside either image counts as different, so area that only one page has shows up as
// changed. Coordinates must not be negative.
bool PixelDiffers(const Lx::Pdf::PageImage& a, const Lx::Pdf::PageImage& b, int32_t x, int32_t y) {
  if (x >= a.width || y >= a.height || x >= b.width || y >= b.height) return true;
  const size_t ia = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 4;
  const size_t ib = (static_cast<size_t>(y) * static_cast<size_t>(b.width) + static_cast<size_t>(x)) * 4;
  // The fourth byte is ignored, and channels are judged one by one: a change of 40 is still equal,
  // 41 is not.
  for (size_t c = 0; c < 3; ++c)
    if (std::abs(int{a.pixels[ia + c]} - int{b.pixels[ib + c]}) > kThreshold) return true;
  return false;
}

// Rows are taken as packed, four bytes a pixel: 100 x 50 needs at least 20000 bytes. The unchecked
// indexing elsewhere relies on this test.
bool Usable(const Lx::Pdf::PageImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() >= static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}

}  // namespace

// Marks the blocks holding a differing pixel, then flood-fills touching blocks into bounding
// rectangles, in pixels of `after`. Without a usable `after` there is nothing to report; without a
// usable `before` the whole page counts as changed. Rectangles of separate regions may overlap.
std::vector<PixelRect> DifferingRegions(const Lx::Pdf::PageImage& before, const Lx::Pdf::PageImage& after) {
  std::vector<PixelRect> regions;
  if (!Usable(after)) return regions;
  if (!Usable(before)) return {{0, 0, after.width, after.height}};
  // Rounds up so that a partial block at the edge is covered: a width of 20 gives 3 columns, the
  // last 4 pixels wide.
  const int32_t columns = (after.width + kBlock - 1) / kBlock, rows = (after.height + kBlock - 1) / kBlock;
  std::vector<uint8_t> marked(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
  auto at = [columns](int32_t c, int32_t r) {
    return static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c);
  };
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      bool differs = false;
      for (int32_t y = r * kBlock; y < std::min(after.height, (r + 1) * kBlock) && !differs; ++y)
        for (int32_t x = c * kBlock; x < std::min(after.width, (c + 1) * kBlock) && !differs; ++x)
          differs = PixelDiffers(before, after, x, y);
      marked[at(c, r)] = differs ? 1 : 0;
    }
  }
  // Blocks that touch, diagonals included, make one region.
  std::vector<std::pair<int32_t, int32_t>> stack;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      if (marked[at(c, r)] != 1) continue;
      int32_t left = c, right = c, top = r, bottom = r;
      // 0 is unchanged, 1 changed and waiting, 2 already taken. Marking before pushing puts each
      // block on the stack only once, and later scan steps skip it.
      marked[at(c, r)] = 2;
      stack.assign(1, {c, r});
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
        bottom = std::max(bottom, y);
        for (int32_t dy = -1; dy <= 1; ++dy) {
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= columns || ny >= rows || marked[at(nx, ny)] != 1) continue;
            marked[at(nx, ny)] = 2;
            stack.emplace_back(nx, ny);
          }
        }
      }
      // Blocks back to pixels, cut at the page edge: columns 1 to 2 on a page 20 wide give x 8 and
      // width 12, not 16.
      const int32_t x0 = left * kBlock, y0 = top * kBlock;
      regions.push_back({x0, y0, std::min(after.width, (right + 1) * kBlock) - x0,
                         std::min(after.height, (bottom + 1) * kBlock) - y0});
    }
  }
  return regions;
}

void OutlineRegions(Lx::Pdf::PageImage& image, const std::vector<PixelRect>& regions, int32_t thickness) {
  if (!Usable(image)) return;
  auto paint = [&image](int32_t x, int32_t y) {
    // Frames of regions at the page edge reach outside the image; those pixels are dropped.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    uint8_t* p = image.pixels.data() +
                 (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    p[0] = 220, p[1] = 0, p[2] = 0, p[3] = 255;
  };
  for (const PixelRect& r : regions) {
    // The frame lies just outside the region, so what changed stays visible.
    const int32_t x0 = r.x - thickness, y0 = r.y - thickness;
    // Last painted pixel, inclusive: x 8, width 12 and thickness 2 run from 6 to 21, painting
    // columns 6, 7, 20 and 21 beside the region.
    const int32_t x1 = r.x + r.width + thickness - 1, y1 = r.y + r.height + thickness - 1;
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) {
        const bool frame = x < r.x || x >= r.x + r.width || y < r.y || y >= r.y + r.height;
        if (frame) paint(x, y);
      }
    }
  }
}
