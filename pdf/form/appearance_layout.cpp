// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/form/appearance_layout.h"

#include <algorithm>
#include <cmath>

#include "pdf/font/stamp_fonts.h"

namespace {

// Empirical: the visual middle of Latin capitals and x-height lies at about
// a third of the size above the baseline, and ascenders reach 0.9 of it.
constexpr double kMiddleAboveBaseline = 0.35;
constexpr double kAscent = 0.9;

// Splitting by code points keeps a multi-byte character whole when a word is cut or a comb is
// filled: "sí" gives two strings, of one and two bytes.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (char32_t c : pdffont::DecodeUtf8(text)) {
    std::string one;
    pdffont::AppendUtf8(one, c);
    out.push_back(std::move(one));
  }
  return out;
}

// Left edge for a text whose width is already in box units. A box 100 wide with padding 2 has 96
// of room, so a text 40 wide starts at 2, 30 or 58 for quadding 0, 1 or 2. Other quadding values
// count as left.
double AlignedX(const TextBox& box, double textWidth) {
  const double room = box.width - 2 * box.padding;
  switch (box.quadding) {
    case 1: return box.padding + (room - textWidth) / 2;
    case 2: return box.padding + room - textWidth;
    default: return box.padding;
  }
}

// Starts with one paragraph, so an empty text gives one empty paragraph rather than none.
std::vector<std::string> Paragraphs(const std::string& text) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < text.size(); ++i) {
    // The \r of a \r\n pair is skipped and its \n makes the one break; a lone \r breaks by itself.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' || text[i] == '\r')
      out.emplace_back();
    else
      out.back() += text[i];
  }
  return out;
}

std::vector<std::string> WrapAll(const std::string& text, double room, const TextWidth& width) {
  std::vector<std::string> lines;
  for (const std::string& paragraph : Paragraphs(text)) {
    std::vector<std::string> wrapped = WrapText(paragraph, room, width);
    // WrapText gives nothing for an empty paragraph, yet a blank line must still take up its
    // height.
    if (wrapped.empty()) wrapped.emplace_back();
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
  }
  return lines;
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, double room, const TextWidth& width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at);
    at = end + 1;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (width(joined) <= room || (line.empty() && word.empty())) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    // A word longer than the line is cut where it no longer fits.
    std::string piece;
    // A word that merely did not fit behind the previous text comes through here too; if it fits a
    // line by itself it stays in one piece.
    for (const std::string& c : Characters(word)) {
      // The first character is taken even when it is wider than the room, so no empty piece is
      // pushed.
      if (!piece.empty() && width(piece + c) > room) {
        lines.push_back(piece);
        piece.clear();
      }
      piece += c;
    }
    // The last piece stays open, so the next word can still join it.
    line = piece;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TextLayout LayOutText(const TextBox& box, const std::string& text, const TextWidth& width) {
  TextLayout layout;
  const double innerW = std::max(1.0, box.width - 2 * box.padding);
  const double innerH = std::max(1.0, box.height - 2 * box.padding);
  if (box.combCells > 0) {
    const std::vector<std::string> chars = Characters(text);
    // Cells divide the full width of the box, without the padding.
    const double cell = box.width / static_cast<double>(box.combCells);
    double size = box.fontSize;
    if (size <= 0) size = std::clamp(std::min(innerH / kLineGap, cell * 1.4), kAutoMinSize, kAutoMaxSize);
    layout.size = size;
    const double y = box.height / 2 - kMiddleAboveBaseline * size;
    for (size_t i = 0; i < chars.size() && i < static_cast<size_t>(box.combCells); ++i) {
      // With cells 20 wide, a third character 5 wide starts at 40 + 7.5 = 47.5. Characters beyond
      // the last cell are not drawn.
      const double w = width(chars[i]) * size / 1000;
      layout.pieces.push_back({chars[i], cell * static_cast<double>(i) + (cell - w) / 2, y});
    }
    return layout;
  }
  if (!box.multiline) {
    double size = box.fontSize;
    if (size <= 0) {
      size = std::clamp(innerH / kLineGap, kAutoMinSize, kAutoMaxSize);
      const double w = width(text);
      // Height gives the first size and width may lower it: with 96 of room, a text of 10000 units
      // gets 96 * 1000 / 10000 = 9.6 instead of 12.
      if (w > 0) size = std::max(kAutoMinSize, std::min(size, innerW * 1000 / w));
    }
    layout.size = size;
    layout.pieces.push_back(
        {text, AlignedX(box, width(text) * size / 1000), box.height / 2 - kMiddleAboveBaseline * size});
    return layout;
  }
  double size = box.fontSize > 0 ? box.fontSize : kAutoMaxSize;
  // The room is turned into the units of `width`: 96 at size 12 is 8000.
  std::vector<std::string> lines = WrapAll(text, innerW * 1000 / size, width);
  if (box.fontSize <= 0) {
    // A smaller size also fits more words per line, so each step of 0.5 wraps again. At the
    // minimum size the loop ends even if the text is still too tall.
    while (size > kAutoMinSize && static_cast<double>(lines.size()) * size * kLineGap > innerH) {
      size = std::max(kAutoMinSize, size - 0.5);
      lines = WrapAll(text, innerW * 1000 / size, width);
    }
  }
  layout.size = size;
  double y = box.height - box.padding - kAscent * size;
  for (const std::string& line : lines) {
    if (!line.empty()) layout.pieces.push_back({line, AlignedX(box, width(line) * size / 1000), y});
    y -= size * kLineGap;
  }
  return layout;
}

TextLayout LayOutList(const TextBox& box, const std::vector<std::string>& options,
                      const std::vector<size_t>& selected, const TextWidth& width,
                      std::vector<double>& rows) {
  TextLayout layout;
  rows.clear();
  const double size = box.fontSize > 0 ? box.fontSize : kAutoMaxSize;
  layout.size = size;
  const double row = size * kLineGap;
  const double innerH = std::max(1.0, box.height - 2 * box.padding);
  const size_t visible = std::max<size_t>(1, static_cast<size_t>(std::floor(innerH / row)));
  size_t top = 0;
  if (!selected.empty()) {
    const size_t first = *std::min_element(selected.begin(), selected.end());
    // The first selected row becomes the last visible one: with 3 rows visible and row 5 selected,
    // the list starts at row 3.
    if (first >= visible) top = first - visible + 1;
  }
  double bottom = box.height - box.padding - row;
  for (size_t i = top; i < options.size() && i < top + visible; ++i) {
    // This `bottom` is the lower edge of the row, not the text's baseline, because the caller
    // fills a rectangle from it.
    if (std::find(selected.begin(), selected.end(), i) != selected.end()) rows.push_back(bottom);
    layout.pieces.push_back({options[i], AlignedX(box, width(options[i]) * size / 1000),
                             bottom + (row - size) / 2 + 0.22 * size});
    bottom -= row;
  }
  return layout;
}
