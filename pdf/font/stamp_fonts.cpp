// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/font/stamp_fonts.h"

#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

namespace pdffont {

namespace {

constexpr const char* kPrimaryFamily = "DejaVu Sans";
constexpr char32_t kReplacement = U'?';
constexpr double kGlyphSpace = 1000;  // PDF glyph space units per em (ISO 32000-1 9.2.4)
constexpr size_t kBfcharBlock = 100;  // entries per beginbfchar block (Adobe TN 5014 limit)
// FontDescriptor flags (ISO 32000-1 9.8.2): Symbolic, since the glyphs are
// reached through CIDs rather than a standard encoding.
constexpr int kSymbolicFlag = 4;
constexpr int kDefaultStemV = 80;  // no reliable source in a TrueType font; the usual value

// fontconfig's configuration is shared by the process; lookups are few and
// short, so one lock keeps concurrent signings simple.
std::mutex& FontconfigLock() {
  static std::mutex lock;
  return lock;
}

// Writes fixed notation, as PDF numbers have no exponent form, and cuts needless zeros: 12.5 gives
// "12.5" and 3 gives "3".
std::string Number(double value) {
  // Values that would print as zero are made exactly 0; otherwise a tiny negative one would come
  // out as "-0".
  if (std::fabs(value) < 0.0005) value = 0;
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3).ptr;
  std::string out(text, end);
  while (out.back() == '0') out.pop_back();
  // The decimal point stops the loop above, so 100.000 loses only its decimals and ends as "100".
  if (out.back() == '.') out.pop_back();
  return out;
}

std::string Integer(int64_t value) {
  char text[24];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string Ref(int64_t number) { return Integer(number) + " 0 R"; }

// Fills the digits from the right: 0x1A2 gives "01A2". Only the low 16 bits are written, enough
// for a two-byte CID or a UTF-16 unit.
std::string Hex4(uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = kDigits[value & 15];
  return out;
}

// Characters above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600 after the subtraction and
// gives "D83DDE00".
std::string Utf16Hex(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c >= 0x10000) {
      const uint32_t v = c - 0x10000;
      out += Hex4(0xD800 + (v >> 10)) + Hex4(0xDC00 + (v & 0x3FF));
    } else {
      out += Hex4(c);
    }
  }
  return out;
}

// Only regular characters of a PDF name (ISO 32000-1 7.3.5) are kept.
std::string NameChars(const char* name) {
  std::string out;
  for (const char* p = name; p && *p; ++p) {
    const char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
      out += c;
  }
  return out.empty() ? "Font" : out;
}

bool Flate(const std::string& in, std::string& out) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  out.assign(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
                static_cast<uLong>(in.size()), Z_BEST_COMPRESSION) != Z_OK)
    return false;
  out.resize(size);
  return true;
}

// The format category brings in the zero-width joiner, which has to be shaped together with its
// neighbours.
bool IsJoiner(char32_t c) {
  const hb_unicode_general_category_t category =
      hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
  return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
}

struct FontFileRef {
  std::string path;
  int index = 0;
  bool operator<(const FontFileRef& o) const { return path != o.path ? path < o.path : index < o.index; }
};

// TrueType fonts in fontconfig's order of preference for the primary family
// (and, when `c` is given, only those whose charset has it).
std::vector<FontFileRef> Candidates(char32_t c, bool withChar) {
  std::lock_guard<std::mutex> hold(FontconfigLock());
  std::vector<FontFileRef> found;
  if (!FcInit()) return found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kPrimaryFamily));
  if (!pattern) return found;
  FcCharSet* wanted = nullptr;
  if (withChar) {
    wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  }
  // fontconfig expects both substitutions before a sort: they apply the configured rules and fill
  // in unset properties.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcFalse turns trimming off, so fonts that add no new characters stay in the list and can still
  // serve as candidates.
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* format = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FcCharSet* charset = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::string_view(reinterpret_cast<const char*>(format)) != "TrueType")
      continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    // The charset in the pattern only influences the order; fonts without the character are still
    // returned and must be skipped here.
    if (withChar && (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
                     !FcCharSetHasChar(charset, static_cast<FcChar32>(c))))
      continue;
    // The path is copied, because `file` points into the font set destroyed below.
    found.push_back({reinterpret_cast<const char*>(file), index});
    if (!withChar && found.size() >= 4) break;  // the primary: a few fallbacks suffice
    if (withChar && found.size() >= 4) break;
  }
  if (fonts) FcFontSetDestroy(fonts);
  if (wanted) FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

struct FontSet::Face {
  FontFileRef file;
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  unsigned upem = 1000;
  std::map<uint32_t, std::u32string> toUnicode;  // used glyphs and their text
  std::set<uint32_t> used;

  // Open can stop halfway, so each pointer may still be null.
  ~Face() {
    if (font) hb_font_destroy(font);
    if (face) hb_face_destroy(face);
    if (blob) hb_blob_destroy(blob);
  }

  // Opens the file as an outline TrueType font (a 'glyf' table; bitmap-only
  // and CFF fonts cannot be a CIDFontType2).
  bool Open(const FontFileRef& ref) {
    file = ref;
    blob = hb_blob_create_from_file_or_fail(ref.path.c_str());
    if (!blob) return false;
    face = hb_face_create(blob, static_cast<unsigned>(ref.index));
    hb_blob_t* glyf = hb_face_reference_table(face, HB_TAG('g', 'l', 'y', 'f'));
    // For an absent table HarfBuzz returns an empty blob, not null, so the length tells whether
    // there are outlines.
    const bool outlines = hb_blob_get_length(glyf) > 0;
    hb_blob_destroy(glyf);
    if (!outlines) return false;
    // At least 1, since Scale divides by it.
    upem = std::max(1u, hb_face_get_upem(face));
    font = hb_font_create(face);
    // With the scale equal to the em size, HarfBuzz reports positions in font units, which is what
    // Scale expects.
    hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
    return true;
  }

  // Glyph 0 is .notdef, the box drawn for a missing character, so it does not count as having one.
  bool Has(char32_t c) const {
    hb_codepoint_t gid = 0;
    return hb_font_get_nominal_glyph(font, c, &gid) && gid != 0;
  }

  // In a font of 2048 units per em, 1024 units become 500.
  double Scale(double units) const { return units * kGlyphSpace / upem; }

  // The advance written in /W, whole units so that the content stream's
  // adjustments use the very same value.
  double WidthOf(uint32_t gid) const { return std::round(Scale(hb_font_get_glyph_h_advance(font, gid))); }

  // The subset of the used glyphs (ids kept) and its /CIDSet bits; false
  // when HarfBuzz cannot make it.
  bool Subset(std::string& program, std::string& cidBits) const;
  // What the font descriptor states, in glyph space.
  struct Metrics {
    double ascent = 800, descent = -200, capHeight = 700, italic = 0;
    double bbox[4] = {0, -200, 1000, 900};
  };
  Metrics ReadMetrics() const;
  // The /ToUnicode CMap of the used glyphs.
  std::string ToUnicodeCMap() const;
};

// Defined here, where Face is complete: the owning pointers in faces_ could not destroy an
// incomplete type.
FontSet::FontSet() = default;
FontSet::~FontSet() = default;
FontSet::FontSet(FontSet&&) noexcept = default;
FontSet& FontSet::operator=(FontSet&&) noexcept = default;

size_t FontSet::fontCount() const { return faces_.size(); }

namespace {

// A stretch of consecutive characters that goes to HarfBuzz in one call; `font` is an index into
// the set's faces.
struct Item {
  size_t font;
  size_t start, length;  // in code points of the line
  FriBidiLevel level;    // odd: right to left
};

// The bidirectional levels of one line taken as a paragraph of its own
// (UAX #9 through FriBidi: direction from the first strong character,
// weak and neutral types, brackets, and rule L1 for trailing spaces).
std::vector<FriBidiLevel> BidiLevels(const std::vector<char32_t>& text) {
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiLevel> levels(text.size(), 0);
  if (text.empty()) return levels;
  std::vector<FriBidiChar> chars(text.begin(), text.end());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  fribidi_get_bidi_types(chars.data(), length, types.data());
  fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
  // A neutral start value lets FriBidi find the direction from the text itself.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  // Both calls return 0 on failure. The second gets no string and no index map, as it is wanted
  // only for its correction of the levels of trailing spaces; the reordering itself is left to
  // ToVisualOrder.
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) ==
          0 ||
      fribidi_reorder_line(0, types.data(), length, 0, direction, levels.data(), nullptr, nullptr) == 0)
    std::fill(levels.begin(), levels.end(), 0);  // out of memory: plain left to right
  return levels;
}

// Runs of one level each from logical to visual order (UAX #9 rule L2):
// from the highest level down to the lowest odd one, every stretch of runs
// at that level or above is reversed. The glyphs inside a right-to-left run
// are already in visual order, as HarfBuzz gives them.
template <typename Run>
void ToVisualOrder(std::vector<Run>& runs, const std::vector<FriBidiLevel>& levels) {
  // Each run is paired with its level because a reversal moves both, and the next pass compares
  // levels at the new places. `levels` must therefore have one entry for each run.
  std::vector<std::pair<FriBidiLevel, Run>> tagged;
  for (size_t i = 0; i < runs.size(); ++i) tagged.emplace_back(levels[i], std::move(runs[i]));
  // Without an odd level `lowestOdd` stays at INT_MAX, so the loop below does not run and the
  // order is kept.
  int highest = 0, lowestOdd = INT_MAX;
  for (const auto& entry : tagged) {
    highest = std::max<int>(highest, entry.first);
    if (entry.first % 2 == 1) lowestOdd = std::min<int>(lowestOdd, entry.first);
  }
  // Runs A B C D E with levels 0 1 2 1 0: the pass for level 2 reverses C alone, the pass for
  // level 1 reverses B C D, and the result is A D C B E.
  for (int level = highest; level >= lowestOdd && level >= 1; --level) {
    for (size_t i = 0; i < tagged.size();) {
      if (tagged[i].first < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < tagged.size() && tagged[j].first >= level) ++j;
      std::reverse(tagged.begin() + static_cast<long>(i), tagged.begin() + static_cast<long>(j));
      i = j;
    }
  }
  runs.clear();
  for (auto& [level, run] : tagged) runs.push_back(std::move(run));
}

}  // namespace

struct FontSet::Shaper {
  FontSet& set;
  std::map<FontFileRef, size_t> opened;
  std::map<char32_t, long> chosen;  // character -> face, -1 when none has it
  std::set<char32_t> missing;

  // The face of `ref`, opened once; -1 when it is no outline TrueType font.
  long OpenFace(const FontFileRef& ref) {
    if (auto it = opened.find(ref); it != opened.end()) return static_cast<long>(it->second);
    auto face = std::make_unique<Face>();
    if (!face->Open(ref)) return -1;
    set.faces_.push_back(std::move(face));
    opened[ref] = set.faces_.size() - 1;
    return static_cast<long>(set.faces_.size() - 1);
  }

  // The first candidate that draws Latin text becomes face 0; false when
  // there is none.
  bool OpenPrimary() {
    for (const FontFileRef& ref : Candidates(0, false)) {
      const long index = OpenFace(ref);
      if (index >= 0 && set.faces_[static_cast<size_t>(index)]->Has(U'A')) break;
    }
    if (set.faces_.empty() || !set.faces_.back()->Has(U'A')) return false;
    if (set.faces_.size() > 1) {
      std::swap(set.faces_.front(), set.faces_.back());
      set.faces_.resize(1);
      opened.clear();
      opened[set.faces_[0]->file] = 0;
    }
    return true;
  }

  // The face that draws `c`: an open one, else a fallback fontconfig offers.
  long FontFor(char32_t c) {
    if (auto it = chosen.find(c); it != chosen.end()) return it->second;
    long index = -1;
    for (size_t i = 0; i < set.faces_.size() && index < 0; ++i)
      if (set.faces_[i]->Has(c)) index = static_cast<long>(i);
    if (index < 0)
      for (const FontFileRef& ref : Candidates(c, true)) {
        const long candidate = OpenFace(ref);
        if (candidate >= 0 && set.faces_[static_cast<size_t>(candidate)]->Has(c)) {
          index = candidate;
          break;
        }
      }
    chosen[c] = index;
    return index;
  }

  // Items of one font and one bidi level each; marks and joiners stay with
  // the character before. A character no face has becomes the replacement
  // and is noted as missing.
  std::vector<Item> SplitIntoItems(std::vector<char32_t>& text) {
    std::vector<Item> items;
    const std::vector<FriBidiLevel> bidi = BidiLevels(text);
    for (size_t i = 0; i < text.size(); ++i) {
      long font = -1;
      if (!items.empty() && IsJoiner(text[i]) && set.faces_[items.back().font]->Has(text[i]))
        font = static_cast<long>(items.back().font);
      else
        font = FontFor(text[i]);
      if (font < 0) {
        if (missing.insert(text[i]).second) AppendUtf8(set.missing_, text[i]);
        text[i] = kReplacement;
        font = 0;
      }
      const size_t f = static_cast<size_t>(font);
      if (!items.empty() && items.back().font == f && items.back().level == bidi[i])
        ++items.back().length;
      else
        items.push_back({f, i, 1, bidi[i]});
    }
    return items;
  }

  // One item shaped by HarfBuzz, its glyphs' text noted for /ToUnicode.
  GlyphRun ShapeItem(const Item& item, const std::vector<char32_t>& text, SetLine& line) {
    Face& face = *set.faces_[item.font];
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_codepoints(buffer, reinterpret_cast<const hb_codepoint_t*>(text.data()),
                             static_cast<int>(text.size()), static_cast<unsigned>(item.start),
                             static_cast<int>(item.length));
    hb_buffer_set_direction(buffer, item.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    std::set<uint32_t> clusters;
    for (unsigned i = 0; i < count; ++i) clusters.insert(info[i].cluster);
    GlyphRun run{item.font, {}};
    std::set<uint32_t> named;  // clusters whose text went to a glyph already
    for (unsigned i = 0; i < count; ++i) {
      Glyph g;
      g.gid = info[i].codepoint;
      g.cluster = info[i].cluster;
      // Whole glyph units, like /W, so that the TJ adjustments stay whole.
      g.advance = std::round(face.Scale(pos[i].x_advance));
      g.xOffset = std::round(face.Scale(pos[i].x_offset));
      g.yOffset = std::round(face.Scale(pos[i].y_offset));
      run.glyphs.push_back(g);
      line.width += g.advance;
      face.used.insert(g.gid);
      const uint32_t cluster = info[i].cluster;
      if (!named.insert(cluster).second) continue;
      auto next = clusters.upper_bound(cluster);
      const size_t end = next == clusters.end() ? item.start + item.length : *next;
      if (end > cluster && end <= text.size())
        face.toUnicode.emplace(g.gid, std::u32string(text.begin() + cluster, text.begin() + end));
    }
    hb_buffer_destroy(buffer);
    return run;
  }

  SetLine ShapeLine(const std::string& utf8) {
    std::vector<char32_t> text = DecodeUtf8(utf8);
    for (char32_t& c : text)
      if (c < 0x20 || c == 0x7F) c = U' ';
    const std::vector<Item> items = SplitIntoItems(text);
    SetLine line;
    line.text = utf8;
    std::vector<FriBidiLevel> levels;
    for (const Item& item : items) {
      levels.push_back(item.level);
      line.runs.push_back(ShapeItem(item, text, line));
    }
    ToVisualOrder(line.runs, levels);
    return line;
  }
};

FontSet FontSet::Shape(const std::vector<std::string>& lines) {
  FontSet set;
  Shaper shaper{set, {}, {}, {}};
  // Keep only a primary that can draw Latin text; otherwise there is no font.
  if (!shaper.OpenPrimary()) return FontSet{};
  for (const std::string& utf8 : lines) set.lines_.push_back(shaper.ShapeLine(utf8));
  return set;
}

std::string FontSet::BaseFont(size_t font) const {
  const Face& face = *faces_.at(font);
  // The subset tag (ISO 32000-1 9.6.4): six capital letters, here from a hash
  // of the glyphs kept, so that equal subsets get equal tags.
  uint64_t hash = 1469598103934665603ULL;
  // The set is walked in ascending order, so the order in which glyphs were first used does not
  // change the tag.
  for (uint32_t gid : face.used) hash = (hash ^ gid) * 1099511628211ULL;
  hash ^= std::hash<std::string>{}(face.file.path);
  std::string tag;
  // Each step takes the remainder by 26 as a letter, 0 for 'A' up to 25 for 'Z', and divides the
  // hash by 26 for the next.
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  FT_Library library = nullptr;
  std::string name = "Font";
  if (FT_Init_FreeType(&library) == 0) {
    FT_Face ft = nullptr;
    // FreeType is used only to read the PostScript name; if the file does not open, the name stays
    // "Font".
    if (FT_New_Face(library, face.file.path.c_str(), face.file.index, &ft) == 0) {
      name = NameChars(FT_Get_Postscript_Name(ft));
      FT_Done_Face(ft);
    }
    FT_Done_FreeType(library);
  }
  return tag + "+" + name;
}

std::string FontSet::FilePath(size_t font) const { return faces_.at(font)->file.path; }

std::string FontSet::ShowLine(size_t index, double size, std::string_view resourcePrefix) const {
  std::string out;
  const SetLine& line = lines_.at(index);
  for (const GlyphRun& run : line.runs) {
    const Face& face = *faces_[run.font];
    out += "/" + std::string(resourcePrefix) + Integer(static_cast<int64_t>(run.font)) + " " + Number(size) +
           " Tf";
    std::string array;
    double pending = 0;  // a TJ adjustment not yet written
    auto flushNumber = [&] {
      if (std::fabs(pending) >= 0.0005) array += Number(pending);
      pending = 0;
    };
    auto closeArray = [&] {
      flushNumber();
      if (!array.empty()) out += " [" + array + "] TJ";
      array.clear();
    };
    for (const Glyph& g : run.glyphs) {
      // TJ numbers move the pen left by n/1000 of the size (ISO 32000-1 9.4.3).
      pending -= g.xOffset;
      if (g.yOffset != 0) {
        closeArray();
        out += " " + Number(g.yOffset * size / kGlyphSpace) + " Ts [<" + Hex4(g.gid) + ">] TJ 0 Ts";
      } else {
        flushNumber();
        array += "<" + Hex4(g.gid) + ">";
      }
      pending += face.WidthOf(g.gid) - g.advance + g.xOffset;
    }
    closeArray();
    out += "\n";
  }
  return out;
}

bool FontSet::Face::Subset(std::string& program, std::string& cidBits) const {
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) return false;
  hb_set_t* glyphs = hb_subset_input_glyph_set(input);
  hb_set_add(glyphs, 0);
  for (uint32_t gid : used) hb_set_add(glyphs, gid);
  // CIDs are the original glyph ids, so the subset keeps them in place.
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
  hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                       HB_TAG('k', 'e', 'r', 'n'), HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'),
                       HB_TAG('M', 'A', 'T', 'H'), HB_TAG('D', 'S', 'I', 'G')})
    hb_set_add(drop, tag);
  hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(face, input);
  hb_subset_input_destroy(input);
  if (!plan) return false;
  // The glyphs kept, composite glyphs' parts included: with the ids kept,
  // a glyph's CID is its id in the source font.
  const hb_map_t* kept = hb_subset_plan_old_to_new_glyph_mapping(plan);
  cidBits.clear();
  const unsigned glyphCount = hb_face_get_glyph_count(face);
  for (unsigned gid = 0; gid < glyphCount; ++gid) {
    if (!hb_map_has(kept, gid)) continue;
    if (cidBits.size() <= gid / 8) cidBits.resize(gid / 8 + 1, '\0');
    cidBits[gid / 8] = static_cast<char>(static_cast<uint8_t>(cidBits[gid / 8]) | (0x80u >> (gid % 8)));
  }
  hb_face_t* subset = hb_subset_plan_execute_or_fail(plan);
  hb_subset_plan_destroy(plan);
  if (!subset) return false;
  hb_blob_t* blob = hb_face_reference_blob(subset);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  program.assign(data ? data : "", data ? length : 0);
  hb_blob_destroy(blob);
  hb_face_destroy(subset);
  return true;
}

FontSet::Face::Metrics FontSet::Face::ReadMetrics() const {
  Metrics m;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return m;
  FT_Face ft = nullptr;
  if (FT_New_Face(library, file.path.c_str(), file.index, &ft) == 0) {
    const double k = kGlyphSpace / std::max<FT_UShort>(1, ft->units_per_EM);
    m.ascent = ft->ascender * k;
    m.descent = ft->descender * k;
    m.bbox[0] = static_cast<double>(ft->bbox.xMin) * k;
    m.bbox[1] = static_cast<double>(ft->bbox.yMin) * k;
    m.bbox[2] = static_cast<double>(ft->bbox.xMax) * k;
    m.bbox[3] = static_cast<double>(ft->bbox.yMax) * k;
    m.capHeight = m.ascent;
    hb_glyph_extents_t extents{};
    hb_codepoint_t capital = 0;
    if (hb_font_get_nominal_glyph(font, U'H', &capital) && hb_font_get_glyph_extents(font, capital, &extents))
      m.capHeight = Scale(extents.y_bearing);
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        os2 && os2->version >= 2 && os2->sCapHeight > 0)
      m.capHeight = os2->sCapHeight * k;
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST)))
      m.italic = static_cast<double>(post->italicAngle) / 65536.0;
    FT_Done_Face(ft);
  }
  FT_Done_FreeType(library);
  return m;
}

std::string FontSet::Face::ToUnicodeCMap() const {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<uint32_t, std::u32string>> entries(toUnicode.begin(), toUnicode.end());
  for (size_t at = 0; at < entries.size(); at += kBfcharBlock) {
    const size_t n = std::min(kBfcharBlock, entries.size() - at);
    cmap += Integer(static_cast<int64_t>(n)) + " beginbfchar\n";
    for (size_t i = at; i < at + n; ++i)
      cmap += "<" + Hex4(entries[i].first) + "> <" + Utf16Hex(entries[i].second) + ">\n";
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return cmap;
}

bool FontSet::Objects(size_t font, const FontObjectNumbers& numbers, FontObjects& out) const {
  const Face& face = *faces_.at(font);
  std::string program, cidBits;
  if (!face.Subset(program, cidBits)) return false;
  std::string packed, packedBits;
  if (program.empty() || cidBits.empty() || !Flate(program, packed) || !Flate(cidBits, packedBits))
    return false;
  out.cidSet = "<< /Length " + Integer(static_cast<int64_t>(packedBits.size())) +
               " /Filter /FlateDecode >>\nstream\n" + packedBits + "\nendstream";

  const std::string baseFont = "/" + BaseFont(font);
  out.fontFile = "<< /Length " + Integer(static_cast<int64_t>(packed.size())) + " /Length1 " +
                 Integer(static_cast<int64_t>(program.size())) + " /Filter /FlateDecode >>\nstream\n" +
                 packed + "\nendstream";

  const Face::Metrics m = face.ReadMetrics();
  out.descriptor = "<< /Type /FontDescriptor /FontName " + baseFont + " /Flags " + Integer(kSymbolicFlag) +
                   " /FontBBox [" + Number(std::round(m.bbox[0])) + " " + Number(std::round(m.bbox[1])) +
                   " " + Number(std::round(m.bbox[2])) + " " + Number(std::round(m.bbox[3])) +
                   "] /ItalicAngle " + Number(m.italic) + " /Ascent " + Number(std::round(m.ascent)) +
                   " /Descent " + Number(std::round(m.descent)) + " /CapHeight " +
                   Number(std::round(m.capHeight)) + " /StemV " + Integer(kDefaultStemV) + " /FontFile2 " +
                   Ref(numbers.fontFile) + " /CIDSet " + Ref(numbers.cidSet) + " >>";

  std::string widths;
  for (uint32_t gid : face.used) {
    if (!widths.empty()) widths += " ";
    widths += Integer(gid) + " [" + Number(face.WidthOf(gid)) + "]";
  }
  out.cidFont = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + baseFont +
                " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                " /FontDescriptor " +
                Ref(numbers.descriptor) + " /CIDToGIDMap /Identity /DW " + Number(face.WidthOf(0)) + " /W [" +
                widths + "] >>";
  out.type0 = "<< /Type /Font /Subtype /Type0 /BaseFont " + baseFont +
              " /Encoding /Identity-H /DescendantFonts [" + Ref(numbers.cidFont) + "] /ToUnicode " +
              Ref(numbers.toUnicode) + " >>";

  const std::string cmap = face.ToUnicodeCMap();
  out.toUnicode =
      "<< /Length " + Integer(static_cast<int64_t>(cmap.size())) + " >>\nstream\n" + cmap + "endstream";
  return true;
}

// Accepts any bytes: what is not well-formed UTF-8 becomes U+FFFD and decoding goes on. The lead
// byte gives the length and the first bits, so C3 A9 yields 3, then (3 << 6) | 0x29 = U+00E9.
std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    size_t extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, c = lead & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    size_t j = 1;
    for (; j <= extra && i + j < text.size(); ++j) {
      const auto next = static_cast<uint8_t>(text[i + j]);
      // The byte that breaks the sequence is not consumed, since it may start the next character.
      if ((next & 0xC0) != 0x80) break;
      c = (c << 6) | (next & 0x3F);
    }
    const bool complete = j == extra + 1;
    // Also refuses surrogates, values above U+10FFFF and overlong forms such as E0 80 80, which
    // would decode to 0.
    const bool valid = complete && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF &&
                       !(extra == 2 && c < 0x800) && !(extra == 3 && c < 0x10000);
    out.push_back(valid ? c : 0xFFFD);
    // A broken sequence is skipped as far as it was good: E2 82 41 gives one U+FFFD for two bytes
    // and then 'A'.
    i += complete ? j : std::max<size_t>(1, j);
  }
  return out;
}

// Spreads the bits over one to four bytes by size, U+20AC giving E2 82 AC. The value is not
// checked, so it must be a valid code point.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace pdffont
