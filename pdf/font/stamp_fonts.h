// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text of a few short lines set in installed TrueType fonts and embedded in a
// PDF as subsets: each font becomes a Type 0 font (ISO 32000-1 9.7) over a
// CIDFontType2 with Identity-H encoding, CIDs equal to glyph ids (the subset
// keeps the original ids), /W widths, a /FontDescriptor with the subset in
// /FontFile2 (Flate-compressed), a /CIDSet of the glyphs kept, and a
// /ToUnicode CMap, so that text extraction gives back the characters.
//
// Fonts are found through fontconfig, DejaVu Sans first; characters it lacks
// take the first installed TrueType font that has them. Each line is one bidi
// paragraph: FriBidi gives its direction and levels, runs of one font and
// level are shaped by HarfBuzz (joining scripts, mirrored brackets) and put in
// visual order; subsets are made by HarfBuzz's subsetter; the descriptor's
// metrics come from FreeType.
// Characters no installed font has are drawn as "?" and listed in `missing`.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pdffont {

struct Glyph {
  uint32_t gid = 0;
  // In 1/1000 text space units (the PDF glyph space), as shaped.
  double advance = 0, xOffset = 0, yOffset = 0;
  uint32_t cluster = 0;  // index of the first code point of the line it draws
};

struct GlyphRun {
  size_t font = 0;  // index into FontSet's fonts
  std::vector<Glyph> glyphs;
};

// One line as shaped: runs in visual order, left to right.
struct SetLine {
  std::string text;  // the UTF-8 line as given
  std::vector<GlyphRun> runs;
  double width = 0;  // in 1/1000 text space units
};

// The PDF objects of one embedded font, given their numbers.
struct FontObjectNumbers {
  int64_t type0 = 0, cidFont = 0, descriptor = 0, fontFile = 0, toUnicode = 0, cidSet = 0;
};
inline constexpr size_t kObjectsPerFont = 6;

struct FontObjects {
  std::string type0, cidFont, descriptor, fontFile, toUnicode;  // object bodies
  // The descriptor's /CIDSet (ISO 19005-1 6.3.5, which PDF/A-1 requires for
  // a subset): one bit per CID, the first CID in the first byte's high bit,
  // set for every glyph the subset keeps.
  std::string cidSet;
};

class FontSet {
 public:
  FontSet();
  ~FontSet();
  FontSet(FontSet&&) noexcept;
  FontSet& operator=(FontSet&&) noexcept;

  // Sets the lines. Empty (no fonts) when fontconfig finds no TrueType font
  // for the first character class needed, e.g. without any font package.
  static FontSet Shape(const std::vector<std::string>& lines);

  bool empty() const { return fontCount() == 0; }
  size_t fontCount() const;
  const std::vector<SetLine>& lines() const { return lines_; }
  // Characters (UTF-8, each once, in order of appearance) drawn as "?".
  const std::string& missing() const { return missing_; }
  // The PostScript name of a font with its subset tag, e.g. "ABCDEF+DejaVuSans".
  std::string BaseFont(size_t font) const;
  // The file the font came from (for messages and tests).
  std::string FilePath(size_t font) const;

  // Content stream operators that show the line at the pen's current text
  // position: "/<prefix><font> <size> Tf" per run and TJ arrays of glyph ids;
  // vertical offsets through Ts. Needs an open BT.
  std::string ShowLine(size_t line, double size, std::string_view resourcePrefix) const;
  // The object bodies of one font; false when the subset could not be made.
  bool Objects(size_t font, const FontObjectNumbers& numbers, FontObjects& out) const;

 private:
  struct Face;
  struct Shaper;  // the state of one Shape: faces opened, characters placed
  std::vector<std::unique_ptr<Face>> faces_;
  std::vector<SetLine> lines_;
  std::string missing_;
};

// UTF-8 decoded leniently: malformed bytes become U+FFFD, nothing is read
// past the text.
std::vector<char32_t> DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace pdffont
