// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/view/page_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace G = Lx::PageGeometry;

namespace {

TEST(PageGeometry, PageAreaLeavesMarginAndScrollBar) {
  EXPECT_EQ(G::PageArea({10, 20, 300, 400}, 14), (Lx::Rect{24, 34, 260, 372}));
  EXPECT_EQ(G::Track(G::PageArea({10, 20, 300, 400}, 14)), (Lx::Rect{284, 34, 12, 372}));
  // Tiny controls keep a page area of at least 1 x 1.
  EXPECT_EQ(G::PageArea({0, 0, 20, 10}, 14), (Lx::Rect{14, 14, 1, 1}));
}

TEST(PageGeometry, RenderWidthSnapsToSixteen) {
  const std::pair<int32_t, int32_t> cases[] = {{260, 256},   {263, 256},  {264, 272}, {40, 64},
                                               {64, 64},     {65, 64},    {66, 64},   {72, 80},
                                               {5999, 6000}, {7000, 6000}};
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
  const std::pair<int32_t, int32_t> cases[] = {{1, -40},  {-1, 40},   {240, -80},  {-600, 120}, {3, -120},
                                               {7, -120}, {101, -40}, {100, -120}, {0, 0}};
  for (auto [wheel, delta] : cases) EXPECT_EQ(G::WheelScrollDelta(wheel), delta) << wheel;
}

TEST(PageGeometry, ZoomStepsStayWithinRange) {
  const int32_t cases[][3] = {// percent, step above, step below
                              {10, 25, 25},   {25, 33, 25},    {33, 50, 25},    {90, 100, 75},
                              {100, 125, 75}, {399, 400, 300}, {400, 400, 300}, {900, 400, 400}};
  for (const auto& c : cases) {
    EXPECT_EQ(G::ZoomStepAbove(c[0]), c[1]) << c[0];
    EXPECT_EQ(G::ZoomStepBelow(c[0]), c[2]) << c[0];
  }
  EXPECT_EQ(G::ZoomedWidth(595.276, 100), 794);  // A4 at 96 pixels per inch
  EXPECT_EQ(G::PercentOf(794, 595.276), 100);
  EXPECT_EQ(G::ZoomedWidth(0, 100), 1);
}

TEST(PageGeometry, AnchoredScrollKeepsThePointUnderThePointer) {
  // 100 pixels into a 1000-pixel page seen from scroll 300: the point at
  // 400 becomes 800 on a page twice as wide, still 100 pixels in.
  EXPECT_EQ(G::AnchoredScroll(300, 100, 1000, 2000), 700);
  // A page centred in the view (negative scroll) zoomed around the centre.
  EXPECT_EQ(G::AnchoredScroll(-50, 150, 200, 400), 50);
  EXPECT_EQ(G::AnchoredScroll(10, 10, 0, 400), 0);
}

TEST(PageGeometry, PixelsAndPointsOfARectangleOnThePage) {
  // A 200 x 100 point page drawn 400 x 200 pixels at (10, 20): 2 pixels a point.
  const Lx::Rect page{10, 20, 400, 200};
  struct Case {
    Lx::Point a, b;
    G::PointRect points;
  } cases[] = {
      {{10, 20}, {410, 220}, {0, 0, 200, 100}},  // the whole page
      {{50, 60}, {90, 100}, {20, 60, 20, 20}},   // y counts up from the bottom
      {{90, 100}, {50, 60}, {20, 60, 20, 20}},   // corners in either order
      {{-50, 0}, {30, 500}, {0, 0, 10, 100}},    // kept to the page
      {{410, 220}, {500, 300}, {200, 0, 0, 0}},  // outside: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y);
    const G::PointRect r = G::PixelsToPoints(page, 200, 100, c.a, c.b);
    EXPECT_EQ(r, c.points);
    const Lx::Rect back = G::PointsToPixels(page, 200, 100, r);
    EXPECT_EQ(back.x, std::clamp(std::min(c.a.x, c.b.x), 10, 410));
    EXPECT_EQ(back.y, std::clamp(std::min(c.a.y, c.b.y), 20, 220));
  }
  // No page, or one of unknown size: nothing.
  EXPECT_EQ(G::PixelsToPoints({0, 0, 0, 0}, 200, 100, {0, 0}, {5, 5}), G::PointRect{});
  EXPECT_EQ(G::PixelsToPoints(page, 0, 100, {10, 20}, {50, 50}), G::PointRect{});
}

}  // namespace
