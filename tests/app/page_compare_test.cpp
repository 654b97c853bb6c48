// SPDX-License-Identifier: GPL-3.0-or-later
// The areas where two renderings of a page differ, and their outlines.
#include "app/page_compare.h"

#include <gtest/gtest.h>

namespace {

Lx::Pdf::PageImage White(int32_t width, int32_t height) {
  Lx::Pdf::PageImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
  return image;
}

void Fill(Lx::Pdf::PageImage& image, PixelRect r, uint8_t level) {
  for (int32_t y = r.y; y < r.y + r.height; ++y)
    for (int32_t x = r.x; x < r.x + r.width; ++x)
      for (size_t c = 0; c < 3; ++c)
        image
            .pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4 +
                    c] = level;
}

const uint8_t* Pixel(const Lx::Pdf::PageImage& image, int32_t x, int32_t y) {
  return image.pixels.data() +
         (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
}

TEST(PageCompare, EachChangedAreaIsOneRegionOnBlockBorders) {
  const Lx::Pdf::PageImage before = White(200, 100);
  Lx::Pdf::PageImage after = before;
  EXPECT_TRUE(DifferingRegions(before, after).empty());
  Fill(after, {50, 20, 20, 20}, 0);   // a box
  Fill(after, {150, 80, 10, 10}, 0);  // a second one, apart
  Fill(after, {10, 10, 2, 2}, 235);   // anti-aliasing noise: not a change
  const std::vector<PixelRect> regions = DifferingRegions(before, after);
  EXPECT_EQ(regions, (std::vector<PixelRect>{{48, 16, 24, 24}, {144, 80, 16, 16}}));
  // A page the signed revision lacks differs as a whole; a shorter one below its end.
  EXPECT_EQ(DifferingRegions({}, after), (std::vector<PixelRect>{{0, 0, 200, 100}}));
  EXPECT_EQ(DifferingRegions(White(200, 50), White(200, 100)), (std::vector<PixelRect>{{0, 48, 200, 52}}));
}

TEST(PageCompare, TheOutlineFramesTheRegionAndLeavesItsInside) {
  Lx::Pdf::PageImage image = White(40, 40);
  OutlineRegions(image, {{10, 10, 10, 10}}, 2);
  EXPECT_EQ(Pixel(image, 8, 8)[0], 220);
  EXPECT_EQ(Pixel(image, 8, 8)[1], 0);
  EXPECT_EQ(Pixel(image, 21, 15)[1], 0);
  EXPECT_EQ(Pixel(image, 15, 15)[1], 255);      // inside
  EXPECT_EQ(Pixel(image, 7, 7)[1], 255);        // beyond the frame
  OutlineRegions(image, {{-5, -5, 100, 100}});  // off the image: clipped
}

}  // namespace
