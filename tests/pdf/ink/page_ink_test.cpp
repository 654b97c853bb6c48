// SPDX-License-Identifier: GPL-3.0-or-later
// pdftoppm's grey map read as ink: what is dark enough counts, and anything
// but a whole 8-bit PGM is refused without reading past it; the pages of one
// run split from its stream however the pipe cuts it.
#include "pdf/ink/page_ink.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

// Three pages of different sizes in one stream, as pdftoppm writes a range.
std::string ThreePages() {
  return std::string("P5\n2 1\n255\n") + '\x00' + '\xff' + "P5\n# page 2\n1 3\n255\n" + '\xff' + '\x00' +
         '\xff' + "P5 1 1 15 " + '\x07';
}

TEST(PgmInkSplitter, SplitsPagesHoweverTheBytesArrive) {
  const std::string stream = ThreePages();
  const std::vector<std::vector<uint8_t>> expected = {{1, 0}, {0, 1, 0}, {1}};
  for (size_t chunk : {stream.size(), size_t{1}, size_t{2}, size_t{7}}) {
    PgmInkSplitter splitter;
    std::vector<PageInk> pages;
    for (size_t at = 0; at < stream.size(); at += chunk)
      EXPECT_TRUE(splitter.Feed(std::string_view(stream).substr(at, chunk),
                                [&pages](const PageInk& ink) { pages.push_back(ink); }));
    ASSERT_EQ(pages.size(), 3u) << chunk;
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_TRUE(pages[i].Usable()) << chunk;
      EXPECT_EQ(pages[i].ink, expected[i]) << chunk << " " << i;
    }
    EXPECT_EQ(pages[1].width, 1);
    EXPECT_EQ(pages[1].height, 3);
    EXPECT_EQ(splitter.Pending(), 0u);
  }
}

TEST(PgmInkSplitter, StopsAtWhatIsNoPgmAndKeepsAnUnfinishedPage) {
  PgmInkSplitter splitter;
  int taken = 0;
  const auto count = [&taken](const PageInk&) { ++taken; };
  // A page cut short is held, not taken.
  const std::string stream = ThreePages();
  EXPECT_TRUE(splitter.Feed(stream.substr(0, stream.size() - 1), count));
  EXPECT_EQ(taken, 2);
  EXPECT_GT(splitter.Pending(), 0u);
  // Anything else after a page ends the stream for good.
  EXPECT_FALSE(splitter.Feed("\x07P6\n1 1\n255\n", count));
  EXPECT_EQ(taken, 3);
  EXPECT_FALSE(splitter.Feed(stream, count));
  EXPECT_EQ(taken, 3);
  // A header that never ends is no header.
  PgmInkSplitter endless;
  EXPECT_FALSE(endless.Feed("P5\n#" + std::string(5000, 'x'), count));
  PgmInkSplitter huge;
  EXPECT_FALSE(huge.Feed("P5\n99999 99999\n255\n", count));
  EXPECT_EQ(taken, 3);
}

}  // namespace
