// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/uri_list.h"

#include <string_view>

namespace Lx {
namespace {

// Each URI is checked for the file scheme and a local host, then percent-decoded byte by byte. One
// bad escape rejects the whole URI with an empty path, and the list reader drops such entries and
// goes on with the next line.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds `text` alone, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string FilePathFromUri(const std::string& uri) {
  std::string_view rest = uri;
  if (!StartsWithNoCase(rest, "file://")) return {};
  rest.remove_prefix(7);
  // Removes 9 of the 10 matched characters: the '/' stays as the start of the path.
  if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
  if (rest.empty() || rest[0] != '/') return {};  // another host, or no path
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // An escape cut short by the end, as in "%4", is refused before its digits are read.
    if (i + 2 >= rest.size()) return {};
    const int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return {};
    // "%20" gives 2 * 16 + 0 = 32, a space.
    path += char(hi * 16 + lo);
    i += 2;
  }
  return path;
}

std::vector<std::string> FilePathsFromUriList(const std::string& list) {
  std::vector<std::string> paths;
  std::string_view rest = list;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    std::string path = FilePathFromUri(std::string(line));
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace Lx
