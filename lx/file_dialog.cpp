// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/file_dialog.h"

#include "lx/texts.h"

namespace Lx {

// Turns a filter text into extensions, and extensions into a display name or a glob that ignores
// case. FilterExtensions collects characters up to each ";" or ","; the final flush adds the last
// piece, which may have no separator after it, and empty pieces are dropped.
std::vector<std::string> FilterExtensions(const std::string& filter) {
  std::vector<std::string> out;
  std::string piece;
  auto flush = [&] {
    if (!piece.empty()) out.push_back(piece);
    piece.clear();
  };
  for (char c : filter) {
    if (c == ';' || c == ',') {
      flush();
    } else if (c != ' ' && c != '*' && c != '.') {
      piece += c;
    }
  }
  flush();
  return out;
}

std::string FilterName(const std::vector<std::string>& extensions) {
  std::string patterns;
  for (size_t i = 0; i < extensions.size(); ++i) {
    if (i > 0) patterns += ", ";
    patterns += "*." + extensions[i];
  }
  return lx_text::FilterName(patterns);
}

std::string CaseInsensitivePattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    const char upper = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    // Characters without an ASCII case pair, such as digits, stay single: "mp3" gives
    // "*.[mM][pP]3".
    if (lower != upper) {
      pattern += std::string("[") + lower + upper + "]";
    } else if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') {
      pattern += std::string("[") + c + "]";
    } else {
      pattern += c;
    }
  }
  return pattern;
}

}  // namespace Lx
