// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the text of a filled field goes inside its appearance box (ISO
// 32000-1 12.7.3.3): one line centred vertically, several lines from the
// top wrapped at words, or one character per cell of a comb; aligned by /Q;
// an automatic size (/DA size 0) that fits the box. Widths come from the
// caller, so the same layout serves the form's font and our own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Width of a text in 1/1000 of the font size.
using TextWidth = std::function<double(std::string_view utf8)>;

struct TextPiece {
  std::string text;     // UTF-8
  double x = 0, y = 0;  // its baseline's start, in the box
};

struct TextBox {
  double width = 0, height = 0;  // the appearance box (upright)
  double padding = 2;            // kept clear inside the border
  double fontSize = 0;           // 0: automatic
  int quadding = 0;              // 0 left, 1 centred, 2 right
  bool multiline = false;
  int64_t combCells = 0;  // > 0: one character per cell
};

struct TextLayout {
  double size = 0;
  std::vector<TextPiece> pieces;
};

inline constexpr double kAutoMaxSize = 12;
inline constexpr double kAutoMinSize = 4;
inline constexpr double kLineGap = 1.15;  // line height in font sizes

TextLayout LayOutText(const TextBox& box, const std::string& text, const TextWidth& width);

// A list box: the options as rows from the top, scrolled so that the first
// selected one shows; `rows` receives the bottom y of every selected row.
TextLayout LayOutList(const TextBox& box, const std::vector<std::string>& options,
                      const std::vector<size_t>& selected, const TextWidth& width, std::vector<double>& rows);

// The words of `text` as lines no wider than `room` (1/1000 units already
// scaled by the caller); a word wider than the room is cut by characters.
std::vector<std::string> WrapText(const std::string& text, double room, const TextWidth& width);
