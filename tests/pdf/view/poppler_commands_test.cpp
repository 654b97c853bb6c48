// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/view/poppler_commands.h"

#include <gtest/gtest.h>

namespace {

// Checks the argument lists built for pdfinfo and pdftoppm and the parsing of what pdfinfo prints,
// without starting either tool. The builders return one vector element per word, so spaces, quotes
// and dollar signs in a path must come through unchanged. The parsers are fed literal text that
// mixes usable lines with broken ones, and the results show which of them count as 0 and which
// keep their place.
TEST(PopplerCommands, PdfinfoTakesThePathAsOneArgument) {
  const std::vector<std::string> expected = {"-f", "1", "-l", "2000", "/tmp/a b/c$d'e.pdf"};
  EXPECT_EQ(PdfinfoArguments("/tmp/a b/c$d'e.pdf"), expected);
}

TEST(PopplerCommands, PdftoppmRendersExactlyOnePageToItsOutput) {
  const std::vector<std::string> expected = {"-q",          "-cropbox", "-f",          "3",  "-l",        "3",
                                             "-scale-to-x", "256",      "-scale-to-y", "-1", "/d/x y.pdf"};
  EXPECT_EQ(PdftoppmArguments("/d/x y.pdf", 3, 256), expected);
}

// A protected document's password goes to the tools as a word of its own,
// never through a shell.
TEST(PopplerCommands, PasswordComesFirstAsItsOwnWord) {
  const std::vector<std::string> render = PdftoppmArguments("/d/x.pdf", 2, 100, "a b'c");
  // Guards the iterator arithmetic below: with fewer than two words, begin() + 2 would run past
  // the end.
  ASSERT_GE(render.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(render.begin(), render.begin() + 2),
            (std::vector<std::string>{"-upw", "a b'c"}));
  EXPECT_EQ(std::vector<std::string>(render.begin() + 2, render.end()),
            PdftoppmArguments("/d/x.pdf", 2, 100));
  EXPECT_EQ(PdfinfoArguments("-x.pdf", "pw"),
            (std::vector<std::string>{"-upw", "pw", "-f", "1", "-l", "2000", "./-x.pdf"}));
}

// A path starting with "-" would reach the tool as an option.
TEST(PopplerCommands, LeadingDashBecomesRelativePath) {
  EXPECT_EQ(ToolPathWord("-x.pdf"), "./-x.pdf");
  EXPECT_EQ(ToolPathWord("--help"), "./--help");
  EXPECT_EQ(ToolPathWord("a-b.pdf"), "a-b.pdf");
  EXPECT_EQ(PdfinfoArguments("-f 1.pdf").back(), "./-f 1.pdf");
  EXPECT_EQ(PdftoppmArguments("-in.pdf", 1, 64).back(), "./-in.pdf");
  EXPECT_EQ(ToolPathWord("a b.pdf"), "a b.pdf");
}

TEST(PopplerCommands, RenderWidthIsClamped) {
  // The range is 16 to 6000: -5 and 8 rise to 16, 10000 falls to 6000, and 17 and 5999 show that
  // values just inside either end pass unchanged.
  const std::pair<int32_t, int32_t> cases[] = {{-5, 16}, {8, 16},      {16, 16},
                                               {17, 17}, {5999, 5999}, {10000, 6000}};
  for (auto [in, out] : cases) EXPECT_EQ(ClampRenderWidth(in), out) << in;
}

TEST(PopplerCommands, PagesLineOfPdfinfo) {
  const std::pair<const char*, int32_t> cases[] = {
      {"Title:          x\nPages:          12\nEncrypted: no\n", 12},
      {"Pages:7", 7},
      {"Pages:  +7\n", 7},
      {"Pages:  -2\n", -2},  // the caller refuses counts below 1
      {"Producer: y\n", 0},
      {"", 0},
      {"  Pages: 5\n", 0},  // must start the line
      {"Pages: many\n", 0},
      {"Pages: 99999999999\n", 0},  // out of range is a failure, not a huge count
      {"Pages: 3\nPages: 9\n", 3},
  };
  for (auto [text, pages] : cases) EXPECT_EQ(ParsePdfinfoPages(text), pages) << text;
}

TEST(PopplerCommands, PageSizesOfPdfinfo) {
  const std::string output =
      "Pages:           4\n"
      "Page    1 size:  595.276 x 841.89 pts (A4)\n"
      "Page    1 rot:   0\n"
      "Page    2 size:  612 x 792 pts (letter)\n"
      "Page    2 rot:   90\n"
      "Page    3 size:  419,528 x 595,276 pts (A5)\n"  // a decimal comma
      "Page    9 size:  100 x 100 pts\n"               // beyond the count
      "Page    4 size:  x 10 pts\n";
  // Size and rotation come on separate lines, so page 2's 612 x 792 can be swapped only once its
  // rot of 90 is known. The count fixes the length of the result: page 9 is dropped, while the
  // unreadable page 4 keeps a slot of zero width.
  const auto sizes = ParsePdfinfoPageSizes(output, 4);
  ASSERT_EQ(sizes.size(), 4u);
  EXPECT_DOUBLE_EQ(sizes[0].width, 595.276);
  EXPECT_DOUBLE_EQ(sizes[0].height, 841.89);
  EXPECT_DOUBLE_EQ(sizes[1].width, 792);  // turned a quarter
  EXPECT_DOUBLE_EQ(sizes[1].height, 612);
  EXPECT_DOUBLE_EQ(sizes[2].width, 419.528);
  EXPECT_DOUBLE_EQ(sizes[3].width, 0);  // unreadable
  EXPECT_TRUE(ParsePdfinfoPageSizes(output, 0).empty());
  // A huge count is capped at kSizedPages, so the vector does not grow with whatever number it is
  // given.
  EXPECT_EQ(ParsePdfinfoPageSizes(output, 1 << 30).size(), size_t{kSizedPages});
}

}  // namespace
