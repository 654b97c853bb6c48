// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A very small writer of text-only PDF files: pages of positioned lines in
// the standard Helvetica fonts, filled rectangles, a classic cross-reference
// table. It makes the start-up sample and the documents the tests page through.
#include <string>
#include <vector>

namespace sample {

struct Rgb {
  double red = 0, green = 0, blue = 0;  // 0 ... 1
};

struct TextRun {
  double x = 0, y = 0;  // PDF user space: points from the bottom left
  double size = 11;
  bool bold = false;
  Rgb color;
  std::string text;  // UTF-8; characters outside WinAnsi become "?"
};

struct FilledBox {
  double x = 0, y = 0, width = 0, height = 0;
  Rgb color;
};

struct TextPage {
  double width = 595, height = 842;  // A4 portrait, ISO 216, in points
  std::vector<FilledBox> boxes;      // drawn first
  std::vector<TextRun> runs;
};

// Converts UTF-8 to the bytes of WinAnsiEncoding (ISO 32000-1, Annex D).
std::string ToWinAnsi(const std::string& utf8);

// Breaks a paragraph into lines of at most `columns` characters at spaces.
std::vector<std::string> WrapText(const std::string& utf8, size_t columns);

// The whole PDF file.
std::string BuildTextPdf(const std::vector<TextPage>& pages, const std::string& title);

}  // namespace sample
