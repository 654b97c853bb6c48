// SPDX-License-Identifier: GPL-3.0-or-later
// Where a field's widget lies on its page as shown, for every /Rotate, with
// a crop box that does not start at the origin.
#include <gtest/gtest.h>

#include "app/form_layer.h"

namespace {

TEST(ShownWidgetRect, EveryRotationFromTheVisibleBoxsCorner) {
  PageGeometry page;
  page.mediaBox = {0, 0, 600, 800};
  page.cropBox = {100, 50, 500, 750};        // 400 x 700 shown upright
  const PageBox widget{150, 650, 250, 670};  // 100 x 20, near the visible box's upper left
  const struct {
    int rotate;
    PageBox shown;
  } cases[] = {
      {0, {50, 600, 150, 620}},
      // Turned clockwise: the page's top goes right, its left edge to the top.
      {90, {600, 250, 620, 350}},
      {180, {250, 80, 350, 100}},
      {270, {80, 50, 100, 150}},
  };
  for (const auto& c : cases) {
    page.rotate = c.rotate;
    EXPECT_EQ(ShownWidgetRect(page, widget), c.shown) << c.rotate;
  }
}

}  // namespace
