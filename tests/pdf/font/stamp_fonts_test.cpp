// The fonts are the ones installed (DejaVu Sans is a build dependency); cases
// that need a further script skip when no installed font has it.
#include "pdf/font/stamp_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pdffont::FontSet;

TEST(DecodeUtf8, ReadsValidTextAndReplacesEveryMalformedSequence) {
  struct Case {
    std::string text;
    std::u32string decoded;
  } cases[] = {
      {"A\xC3\xB1\xE5\xB1\xB1\xF0\x9F\x98\x80", U"A\u00F1\u5C71\U0001F600"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong lead bytes are not leads
      {"\xE0\x80\xAF", U"\uFFFD"},              // overlong three-byte form
      {"\xED\xA0\x80", U"\uFFFD"},              // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD"},          // above U+10FFFF
      {"\xE5\xB1", U"\uFFFD"},                  // cut short at the end
      {"\xE5" "A", U"\uFFFDA"},                 // cut short before ASCII
      {"\x80" "B", U"\uFFFDB"},                 // a stray continuation byte
  };
  for (const Case& c : cases) {
    const std::vector<char32_t> got = pdffont::DecodeUtf8(c.text);
    EXPECT_EQ(std::u32string(got.begin(), got.end()), c.decoded) << c.text;
    std::string again;
    for (char32_t ch : got) pdffont::AppendUtf8(again, ch);
    if (c.decoded.find(U'\uFFFD') == std::u32string::npos) {
      EXPECT_EQ(again, c.text);
    }
  }
}

// The glyph id the font gives one character alone.
uint32_t GlyphOf(const std::string& character) {
  const FontSet alone = FontSet::Shape({character});
  if (alone.lines().empty() || alone.lines()[0].runs.empty() || alone.lines()[0].runs[0].glyphs.empty())
    return 0;
  return alone.lines()[0].runs[0].glyphs[0].gid;
}

TEST(FontSet, LatinTextIsOneRunOfThePrimaryFontWithItsWidth) {
  const FontSet set = FontSet::Shape({"Firmado", ""});
  ASSERT_FALSE(set.empty());
  EXPECT_NE(set.FilePath(0).find("DejaVuSans"), std::string::npos) << set.FilePath(0);
  ASSERT_EQ(set.lines().size(), 2u);
  ASSERT_EQ(set.lines()[0].runs.size(), 1u);
  EXPECT_EQ(set.lines()[0].runs[0].glyphs.size(), 7u);
  EXPECT_GT(set.lines()[0].width, 7 * 250.0);
  EXPECT_LT(set.lines()[0].width, 7 * 800.0);
  EXPECT_TRUE(set.lines()[1].runs.empty());
  EXPECT_EQ(set.missing(), "");
  EXPECT_EQ(set.BaseFont(0).size(), 7 + std::string("DejaVuSans").size());
  EXPECT_EQ(set.BaseFont(0).substr(6), "+DejaVuSans");
}

TEST(FontSet, CharactersNoFontHasBecomeQuestionMarksAndAreListed) {
  // U+10FFFD is a private-use character no shipped font draws.
  const FontSet set = FontSet::Shape({"a\xF4\x8F\xBF\xBD" "b\xF4\x8F\xBF\xBD"});
  ASSERT_FALSE(set.empty());
  EXPECT_EQ(set.missing(), "\xF4\x8F\xBF\xBD");
  ASSERT_EQ(set.lines()[0].runs.size(), 1u);
  const std::vector<pdffont::Glyph>& glyphs = set.lines()[0].runs[0].glyphs;
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[1].gid, GlyphOf("?"));
  EXPECT_EQ(glyphs[3].gid, GlyphOf("?"));
}

TEST(FontSet, RightToLeftRunsAreReversedAndPlacedAsTheLineReads) {
  const std::string hebrew = "\xD7\x90\xD7\x91";  // alef bet
  const FontSet ltr = FontSet::Shape({"ab " + hebrew});
  ASSERT_EQ(ltr.lines()[0].runs.size(), 2u);
  // Left to right line: the Latin run first, then the Hebrew one, bet before alef.
  EXPECT_EQ(ltr.lines()[0].runs[0].glyphs.front().gid, GlyphOf("a"));
  EXPECT_EQ(ltr.lines()[0].runs[1].glyphs.front().gid, GlyphOf("\xD7\x91"));
  EXPECT_EQ(ltr.lines()[0].runs[1].glyphs.back().gid, GlyphOf("\xD7\x90"));

  // Right to left line: the Latin run (read in its own order) comes left.
  const FontSet rtl = FontSet::Shape({hebrew + " ab 12"});
  ASSERT_EQ(rtl.lines()[0].runs.size(), 2u);
  const auto& left = rtl.lines()[0].runs[0].glyphs;
  EXPECT_EQ(left.front().gid, GlyphOf("a"));
  EXPECT_EQ(left.back().gid, GlyphOf("2"));  // digits keep their order
  EXPECT_EQ(rtl.lines()[0].runs[1].glyphs.front().gid, GlyphOf(" "));
  EXPECT_EQ(rtl.lines()[0].runs[1].glyphs.back().gid, GlyphOf("\xD7\x90"));
}

TEST(FontSet, ScriptsThePrimaryFontLacksComeFromAnotherInstalledFont) {
  const FontSet set = FontSet::Shape({"Sr. \xE5\xB1\xB1\xE7\x94\xB0"});  // 山田
  ASSERT_FALSE(set.empty());
  if (set.fontCount() < 2) GTEST_SKIP() << "no CJK TrueType font installed";
  EXPECT_EQ(set.missing(), "");
  ASSERT_EQ(set.lines()[0].runs.size(), 2u);
  EXPECT_EQ(set.lines()[0].runs[0].font, 0u);
  EXPECT_EQ(set.lines()[0].runs[1].font, 1u);
  const std::string shown = set.ShowLine(0, 10, "F");
  EXPECT_NE(shown.find("/F0 10 Tf ["), std::string::npos) << shown;
  EXPECT_NE(shown.find("/F1 10 Tf ["), std::string::npos) << shown;
}

TEST(FontSet, ObjectsCarryTheSubsetWidthsAndTheTextOfEachGlyph) {
  const FontSet set = FontSet::Shape({"Añ"});
  ASSERT_FALSE(set.empty());
  pdffont::FontObjects objects;
  ASSERT_TRUE(set.Objects(0, {10, 11, 12, 13, 14}, objects));
  EXPECT_EQ(objects.type0.rfind("<< /Type /Font /Subtype /Type0 /BaseFont /" + set.BaseFont(0) +
                                    " /Encoding /Identity-H /DescendantFonts [11 0 R] /ToUnicode 14 0 R >>",
                                0),
            0u)
      << objects.type0;
  const std::string a = std::to_string(GlyphOf("A")), n = std::to_string(GlyphOf("\xC3\xB1"));
  EXPECT_NE(objects.cidFont.find("/W [" + (GlyphOf("A") < GlyphOf("\xC3\xB1") ? a : n) + " ["),
            std::string::npos)
      << objects.cidFont;
  EXPECT_NE(objects.cidFont.find("/CIDToGIDMap /Identity"), std::string::npos);
  EXPECT_NE(objects.descriptor.find("/FontFile2 13 0 R"), std::string::npos);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", GlyphOf("\xC3\xB1"));
  EXPECT_NE(objects.toUnicode.find("<" + std::string(hex) + "> <00F1>"), std::string::npos)
      << objects.toUnicode;
  // The subset is a small part of the whole font.
  EXPECT_NE(objects.fontFile.find("/Filter /FlateDecode"), std::string::npos);
  EXPECT_LT(objects.fontFile.size(), 60000u);
}

}  // namespace
