#include "pdf/view/page_geometry.h"

#include <gtest/gtest.h>

namespace G = Lx::PageGeometry;

namespace {

TEST(PageGeometry, PageAreaLeavesMarginAndScrollBar) {
  EXPECT_EQ(G::PageArea({10, 20, 300, 400}, 14), (Lx::Rect{24, 34, 260, 372}));
  EXPECT_EQ(G::Track(G::PageArea({10, 20, 300, 400}, 14)), (Lx::Rect{284, 34, 12, 372}));
  // Tiny controls keep a page area of at least 1 x 1.
  EXPECT_EQ(G::PageArea({0, 0, 20, 10}, 14), (Lx::Rect{14, 14, 1, 1}));
}

TEST(PageGeometry, RenderWidthSnapsToSixteen) {
  const std::pair<int32_t, int32_t> cases[] = {{260, 256}, {263, 256}, {264, 272}, {40, 64},  {64, 64},
                                               {65, 64},   {66, 64},   {72, 80},   {5999, 6000}, {7000, 6000}};
  for (auto [area, width] : cases) EXPECT_EQ(G::RenderWidth(area), width) << area;
}

TEST(PageGeometry, ScaledHeightAndScrollRange) {
  EXPECT_EQ(G::ScaledHeight(256, 362, 260), 368);
  EXPECT_EQ(G::MaxScroll(368, 300), 68);
  EXPECT_EQ(G::MaxScroll(200, 300), 0);
  EXPECT_EQ(G::ScaledHeight(0, 362, 260), 0);
  EXPECT_EQ(G::ScaledHeight(256, 0, 260), 0);
  EXPECT_EQ(G::ScaledHeight(1000, 1, 10), 1);  // never below one pixel
  EXPECT_EQ(G::ScaledHeight(2, 1, 3), 2);      // 1.5 rounds up
}

TEST(PageGeometry, ThumbFollowsScroll) {
  const Lx::Rect track{284, 34, 12, 300};
  // 300 * 300 / 1200 = 75 pixels tall, moving over the remaining 225.
  EXPECT_EQ(G::Thumb(track, 1200, 0, 900), (Lx::Rect{285, 34, 10, 75}));
  EXPECT_EQ(G::Thumb(track, 1200, 450, 900), (Lx::Rect{285, 34 + 112, 10, 75}));
  EXPECT_EQ(G::Thumb(track, 1200, 900, 900), (Lx::Rect{285, 34 + 225, 10, 75}));
  // Very long pages keep a thumb that can be grabbed.
  EXPECT_EQ(G::Thumb(track, 100000, 0, 99700).height, 24);
  EXPECT_EQ(G::Thumb(track, 300, 0, 0), (Lx::Rect{}));
}

TEST(PageGeometry, WheelSteps) {
  const std::pair<int32_t, int32_t> cases[] = {{1, -40},    {-1, 40},   {240, -80}, {-600, 120}, {3, -120},
                                               {7, -120},   {101, -40},  {100, -120}, {0, 0}};
  for (auto [wheel, delta] : cases) EXPECT_EQ(G::WheelScrollDelta(wheel), delta) << wheel;
}

}  // namespace
