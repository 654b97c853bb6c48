// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help_text.h"

#include <algorithm>

#include "app/texts.h"
#include "base/version.h"

namespace {

// Lays out the text of --help and --version for a terminal 80 columns wide, counting characters
// and not bytes so that accented words stay aligned. Wrap splits a text into lines, and the
// functions that append help items and exit statuses put the indent before them. What they produce
// is added to the end of the caller's string.
constexpr size_t kHelpColumn = 29;  // where the help of each item starts
constexpr size_t kLineWidth = 80;

size_t Width(std::string_view text) {  // in characters: UTF-8 continuation bytes do not count
  size_t width = 0;
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return width;
}

// The words of `text` in lines of at most `width` characters ('\n' forces a break).
std::vector<std::string> Wrap(std::string_view text, size_t width) {
  // Starts with one empty line, so an empty text still gives one line and a help item without help
  // still prints its left part.
  std::vector<std::string> lines(1);
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find_first_of(" \n", start), text.size());
    const std::string_view word = text.substr(start, end - start);
    // With a width of 51, a line of 45 characters takes a word of 5 (45 + 1 + 5 = 51) but not one
    // of 6. A word longer than the width is not cut; it gets a line to itself.
    if (!lines.back().empty() && Width(lines.back()) + 1 + Width(word) > width) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    if (end < text.size() && text[end] == '\n') lines.emplace_back();
    start = end + 1;
  }
  return lines;
}

}  // namespace

void AppendIndented(std::string& text, std::string_view lines, std::string_view indent) {
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    text += indent;
    text += lines.substr(0, end);
    text += '\n';
    // A final '\n' adds no extra line, and a last line without one still gets it.
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
  }
}

void AppendHelpItem(std::string& text, std::string_view left, std::string_view help) {
  std::string line = "  " + std::string(left);
  // "  --sello MODO" is 14 characters wide and gets 15 spaces to reach column 29. Up to 27
  // characters fit, leaving at least two spaces; from 28 on the help starts on the next line.
  if (Width(line) + 1 < kHelpColumn) {
    line += std::string(kHelpColumn - Width(line), ' ');
  } else {
    line += "\n" + std::string(kHelpColumn, ' ');
  }
  const std::vector<std::string> lines = Wrap(help, kLineWidth - kHelpColumn);
  for (size_t i = 0; i < lines.size(); ++i) {
    text += i == 0 ? line : std::string(kHelpColumn, ' ');
    text += lines[i] + "\n";
  }
}

std::string HelpOptionLeft(const HelpOption& option) {
  return option.value.empty() ? std::string(option.name)
                              : std::string(option.name) + " " + std::string(option.value);
}

void AppendHelpExits(std::string& text, std::string_view heading, const std::vector<HelpExit>& exits) {
  text += heading;
  for (const HelpExit& exit : exits) {
    // The 5 columns are two spaces, a status of one digit and two spaces; continuation lines are
    // indented by the same amount.
    const std::vector<std::string> lines = Wrap(exit.meaning, kLineWidth - 5);
    for (size_t i = 0; i < lines.size(); ++i) {
      text += i == 0 ? "  " + std::to_string(exit.status) + "  " : std::string(5, ' ');
      text += lines[i] + "\n";
    }
  }
}

std::string VersionText(std::string_view program) {
  return std::string(program) + " " + SELLORA_VERSION + "\n" + app_text::kLicence;
}
