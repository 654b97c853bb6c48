// SPDX-License-Identifier: GPL-3.0-or-later
// The fonts are the ones installed (DejaVu Sans is a build dependency); cases
// that need a further script skip when no installed font has it.
#include "pdf/font/stamp_fonts.h"
#include "tests/support/require.h"

#include <gtest/gtest.h>
#include <hb.h>
#include <zlib.h>

#include <set>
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
      {"\xC0\xAF", U"\uFFFD\uFFFD"},    // overlong lead bytes are not leads
      {"\xE0\x80\xAF", U"\uFFFD"},      // overlong three-byte form
      {"\xED\xA0\x80", U"\uFFFD"},      // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD"},  // above U+10FFFF
      {"\xE5\xB1", U"\uFFFD"},          // cut short at the end
      {"\xE5"
       "A",
       U"\uFFFDA"},  // cut short before ASCII
      {"\x80"
       "B",
       U"\uFFFDB"},  // a stray continuation byte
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
  const FontSet set =
      FontSet::Shape({"a\xF4\x8F\xBF\xBD"
                      "b\xF4\x8F\xBF\xBD"});
  ASSERT_FALSE(set.empty());
  EXPECT_EQ(set.missing(), "\xF4\x8F\xBF\xBD");
  ASSERT_EQ(set.lines()[0].runs.size(), 1u);
  const std::vector<pdffont::Glyph>& glyphs = set.lines()[0].runs[0].glyphs;
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[1].gid, GlyphOf("?"));
  EXPECT_EQ(glyphs[3].gid, GlyphOf("?"));
}

// The line's glyphs from left to right, as the code points they draw.
std::vector<uint32_t> VisualClusters(const pdffont::SetLine& line) {
  std::vector<uint32_t> out;
  for (const pdffont::GlyphRun& run : line.runs)
    for (const pdffont::Glyph& g : run.glyphs) out.push_back(g.cluster);
  return out;
}

TEST(FontSet, MixedDirectionLinesComeOutInBidiVisualOrder) {
  // Expected orders worked out by hand from UAX #9; every glyph here draws
  // one code point, so the clusters name the characters.
  struct Case {
    const char* text;
    std::vector<uint32_t> visual;
  } cases[] = {
      // Arabic name and a DNI: a right-to-left line, the number read left to
      // right at its left end.
      {"\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD9\x84\xD9\x8A 12345678Z",
       {9, 10, 11, 12, 13, 14, 15, 16, 17, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      // Hebrew name with a year.
      {"\xD7\x93\xD7\x95\xD7\x93 \xD7\x9B\xD7\x94\xD7\x9F 2024", {8, 9, 10, 11, 7, 6, 5, 4, 3, 2, 1, 0}},
      // In a left-to-right line, digits after Hebrew join its run: the year
      // goes left of the name, the space between them with it.
      {"Sr. \xD7\x93\xD7\x95\xD7\x93 2024 mar", {0, 1, 2, 3, 8, 9, 10, 11, 7, 6, 5, 4, 12, 13, 14, 15}},
      // Brackets pair up (N0): the Hebrew in parentheses stays inside them.
      {"Ana (\xD7\x90\xD7\x91)", {0, 1, 2, 3, 4, 6, 5, 7}},
      // Pure Latin text stays one run in logical order.
      {"Firmado digitalmente", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FontSet set = FontSet::Shape({c.text});
    ASSERT_FALSE(set.empty());
    ASSERT_EQ(set.missing(), "");
    EXPECT_EQ(VisualClusters(set.lines()[0]), c.visual);
  }
  EXPECT_EQ(FontSet::Shape({"Firmado digitalmente"}).lines()[0].runs.size(), 1u);
}

TEST(FontSet, BracketsInRightToLeftRunsAreMirrored) {
  // "(" inside a right-to-left line is drawn as the glyph of ")".
  const FontSet set = FontSet::Shape({"\xD7\x90 (\xD7\x91)"});
  ASSERT_FALSE(set.empty());
  std::vector<uint32_t> gids;
  for (const pdffont::GlyphRun& run : set.lines()[0].runs)
    for (const pdffont::Glyph& g : run.glyphs) gids.push_back(g.gid);
  ASSERT_EQ(gids.size(), 5u);
  // Visual: ( bet ) space alef, the outer glyphs mirrored.
  EXPECT_EQ(gids[0], GlyphOf("("));
  EXPECT_EQ(gids[4], GlyphOf("\xD7\x90"));
  EXPECT_EQ(gids[2], GlyphOf(")"));
}

TEST(FontSet, ScriptsThePrimaryFontLacksComeFromAnotherInstalledFont) {
  const FontSet set = FontSet::Shape({"Sr. \xE5\xB1\xB1\xE7\x94\xB0"});  // 山田
  ASSERT_FALSE(set.empty());
  SELLORA_REQUIRE(set.fontCount() >= 2, "no CJK TrueType font installed");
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
  ASSERT_TRUE(set.Objects(0, {10, 11, 12, 13, 14, 15}, objects));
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
  EXPECT_NE(objects.descriptor.find("/FontFile2 13 0 R /CIDSet 15 0 R"), std::string::npos);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", GlyphOf("\xC3\xB1"));
  EXPECT_NE(objects.toUnicode.find("<" + std::string(hex) + "> <00F1>"), std::string::npos)
      << objects.toUnicode;
  // The subset is a small part of the whole font.
  EXPECT_NE(objects.fontFile.find("/Filter /FlateDecode"), std::string::npos);
  EXPECT_LT(objects.fontFile.size(), 60000u);
}

// The data of a Flate stream object as FontSet writes them.
std::string Inflated(const std::string& object) {
  const size_t start = object.find("stream\n") + 7;
  const size_t end = object.rfind("\nendstream");
  if (start < 7 || end == std::string::npos || end < start) return {};
  std::string out(1 << 20, '\0');
  uLongf size = out.size();
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                 reinterpret_cast<const Bytef*>(object.data() + start), end - start) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

TEST(FontSet, CidSetHasABitForEveryGlyphTheSubsetKeeps) {
  // "ñ" is a composite glyph in DejaVu Sans: its parts are kept too, and
  // must be in the set; a space has no outline but is kept all the same.
  for (const char* text : {"A\xC3\xB1", "Sr. \xE5\xB1\xB1"}) {
    SCOPED_TRACE(text);
    const FontSet set = FontSet::Shape({text});
    ASSERT_FALSE(set.empty());
    for (size_t font = 0; font < set.fontCount(); ++font) {
      pdffont::FontObjects objects;
      ASSERT_TRUE(set.Objects(font, {10, 11, 12, 13, 14, 15}, objects));
      const std::string bits = Inflated(objects.cidSet);
      const std::string program = Inflated(objects.fontFile);
      ASSERT_FALSE(bits.empty());
      ASSERT_FALSE(program.empty());
      // The subset read back: a glyph it keeps has an outline or is a glyph
      // the text uses (a space).
      hb_blob_t* blob = hb_blob_create(program.data(), static_cast<unsigned>(program.size()),
                                       HB_MEMORY_MODE_READONLY, nullptr, nullptr);
      hb_face_t* face = hb_face_create(blob, 0);
      hb_font_t* hbFont = hb_font_create(face);
      std::set<uint32_t> used;
      for (const pdffont::SetLine& line : set.lines())
        for (const pdffont::GlyphRun& run : line.runs)
          if (run.font == font)
            for (const pdffont::Glyph& g : run.glyphs) used.insert(g.gid);
      const unsigned count = hb_face_get_glyph_count(face);
      ASSERT_LE(bits.size(), (count + 7) / 8);
      int kept = 0;
      for (unsigned gid = 0; gid < count; ++gid) {
        hb_glyph_extents_t extents{};
        const bool outline = hb_font_get_glyph_extents(hbFont, gid, &extents) && extents.width != 0;
        const bool bit =
            gid / 8 < bits.size() && (static_cast<uint8_t>(bits[gid / 8]) & (0x80u >> (gid % 8)));
        EXPECT_EQ(bit, outline || used.count(gid) > 0 || gid == 0) << "glyph " << gid;
        kept += bit;
      }
      EXPECT_GE(kept, static_cast<int>(used.size()) + (used.count(0) ? 0 : 1));
      hb_font_destroy(hbFont);
      hb_face_destroy(face);
      hb_blob_destroy(blob);
    }
  }
}

}  // namespace
