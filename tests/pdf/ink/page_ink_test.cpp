// SPDX-License-Identifier: GPL-3.0-or-later
// pdftoppm's grey map read as ink: what is dark enough counts, and anything
// but a whole 8-bit PGM is refused without reading past it.
#include "pdf/ink/page_ink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PageInk, APgmIsReadAsInk) {
  const std::string pgm =
      std::string("P5\n# pdftoppm\n3 2\n255\n") + '\xff' + '\x00' + '\xe0' + '\xdf' + '\xff' + '\x80';
  PageInk ink;
  ASSERT_TRUE(ParsePgmInk(pgm, ink));
  EXPECT_EQ(ink.width, 3);
  EXPECT_EQ(ink.height, 2);
  EXPECT_EQ(ink.ink, (std::vector<uint8_t>{0, 1, 0, 1, 0, 1}));
}

TEST(PageInk, AnythingElseIsRefused) {
  const std::string pixels(6, '\0');
  const char* const cases[] = {
      "",
      "P6\n3 2\n255\n",    // colour
      "P2\n3 2\n255\n",    // text samples
      "P5\n3 2\n65535\n",  // 16-bit samples
      "P5\n3\n",           // no height
      "P5\n0 2\n255\n",    // no width
      "P5 3 2 255",        // header without the byte that ends it
      "P5\n999999999 999999999\n255\n",
  };
  for (const char* header : cases) {
    PageInk ink;
    EXPECT_FALSE(ParsePgmInk(std::string(header) + pixels, ink)) << header;
    EXPECT_FALSE(ink.Usable()) << header;
  }
  PageInk ink;
  EXPECT_FALSE(ParsePgmInk("P5\n3 2\n255\n" + pixels.substr(1), ink));  // one pixel short
}

}  // namespace
