// SPDX-License-Identifier: GPL-3.0-or-later
// A corner stamp that would cover what the page draws moves to the nearest
// blank place; with none, it stays and says so.
#include "pdf/sign/stamp_placement.h"

#include <gtest/gtest.h>

#include "pdf/sign/stamp.h"

namespace {

// A 595 × 842 pt page as a map of one pixel per point, ink in the given
// displayed rectangles (points from the lower left).
PageInk Ink(const std::vector<PageBox>& drawn) {
  PageInk ink;
  ink.width = 595, ink.height = 842;
  ink.ink.assign(595u * 842u, 0);
  for (const PageBox& box : drawn) {
    for (int v = static_cast<int>(box.y0); v < static_cast<int>(box.y1); ++v)
      for (int u = static_cast<int>(box.x0); u < static_cast<int>(box.x1); ++u)
        ink.ink[static_cast<size_t>(841 - v) * 595u + static_cast<size_t>(u)] = 1;
  }
  return ink;
}

TEST(InkMap, CoversSeesInkWithItsClearance) {
  const PageInk ink = Ink({{100, 100, 110, 110}});
  const InkMap map(ink, 595, 842);
  const struct {
    PageBox box;
    bool covers;
  } cases[] = {
      {{100, 100, 110, 110}, true}, {{0, 0, 93, 93}, false},  // 7 pt away
      {{0, 0, 96, 96}, true},                                 // within the clearance
      {{111, 111, 300, 300}, true}, {{117, 117, 300, 300}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(map.Covers(c.box), c.covers)
        << c.box.x0 << "," << c.box.y0 << " " << c.box.x1 << "," << c.box.y1;
  // Without a usable map nothing is covered.
  EXPECT_FALSE(InkMap(PageInk{}, 595, 842).Covers({0, 0, 595, 842}));
}

TEST(InkMap, FindBlankTakesTheClearPlaceNearestTheCorner) {
  // Text from 57 pt up (a 2 cm margin), a page number in the middle of the foot.
  const PageInk ink = Ink({{57, 57, 538, 785}, {290, 25, 305, 35}});
  const InkMap map(ink, 595, 842);
  double x = 0, y = 0;
  ASSERT_TRUE(map.FindBlank(160, 37, 12, 50, 40, {}, x, y));
  EXPECT_FALSE(map.Covers({x, y, x + 160, y + 37}));
  EXPECT_NEAR(x, 50, 2);                       // along the foot, as near its corner as can be
  EXPECT_LE(y + 37, 57 - kStampInkClearance);  // below the text
  // An earlier stamp there: the next clear place instead.
  const PageBox earlier{x, y, x + 160, y + 37};
  double x2 = 0, y2 = 0;
  ASSERT_TRUE(map.FindBlank(160, 37, 12, 50, 40, {earlier}, x2, y2));
  EXPECT_FALSE(x2 < earlier.x1 && earlier.x0 < x2 + 160 && y2 < earlier.y1 && earlier.y0 < y2 + 37);
  // Too tall for the foot and the head: no blank place at all.
  EXPECT_FALSE(map.FindBlank(160, 60, 12, 50, 40, {}, x, y));
}

TEST(InkMap, LayOutStampMovesOffTheTextOrSaysItCoversIt) {
  StampText text;
  text.width = 160, text.height = 37;
  PageGeometry page;  // A4
  const PageInk foot = Ink({{57, 57, 538, 785}});
  const StampLayout moved = LayOutStamp(page, text, {}, {}, &foot);
  ASSERT_TRUE(moved.fits);
  EXPECT_FALSE(moved.coversContent);
  EXPECT_FALSE(InkMap(foot, 595, 842).Covers(moved.rect));
  // Without the ink, the stamp goes where it always went (50, 40), over the text.
  const StampLayout plain = LayOutStamp(page, text, {}, {});
  EXPECT_EQ(plain.rect, (PageBox{50, 40, 210, 77}));
  EXPECT_TRUE(InkMap(foot, 595, 842).Covers(plain.rect));
  // A page drawn all over: the chosen corner, and the flag.
  const PageInk full = Ink({{0, 0, 595, 842}});
  const StampLayout covering = LayOutStamp(page, text, {}, {}, &full);
  EXPECT_TRUE(covering.fits);
  EXPECT_TRUE(covering.coversContent);
  EXPECT_EQ(covering.rect, plain.rect);
  // A drawn rectangle is the user's own choice: it stays.
  StampPosition drawn;
  drawn.corner = StampCorner::Custom;
  drawn.x = 60, drawn.y = 60;
  const StampLayout custom = LayOutStamp(page, text, drawn, {}, &foot);
  EXPECT_EQ(custom.rect.x0, 60);
  EXPECT_FALSE(custom.coversContent);
  // The upper right corner finds its place in the head.
  StampPosition upper;
  upper.corner = StampCorner::UpperRight;
  const StampLayout head = LayOutStamp(page, text, upper, {}, &foot);
  EXPECT_GE(head.rect.y0, 785 + kStampInkClearance);
  EXPECT_NEAR(head.rect.x1, 545, 2);
}

}  // namespace
