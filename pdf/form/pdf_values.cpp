// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/form/pdf_values.h"

#include <algorithm>

#include "pdf/sign/pdf_lexer.h"

// Reads small pieces of PDF value text by stepping through them with the lexer's SkipSpace and
// SkipValue, without building a tree of objects. The values handed back are views into the
// caller's text, so that text must outlive them; dictionary keys alone are copied. ReadRect stands
// on ArrayItems, and text of the wrong shape gives an empty result, or false from ReadInteger.
std::vector<std::pair<std::string, std::string_view>> DictEntries(std::string_view body) {
  std::vector<std::pair<std::string, std::string_view>> entries;
  size_t at = SkipSpace(body, 0);
  while (at < body.size()) {
    if (body[at] != '/') {
      const size_t next = SkipValue(body, at);
      // What stands where a key should be is passed over; moving on by at least one byte keeps the
      // loop ending when SkipValue does not advance.
      at = SkipSpace(body, next > at ? next : at + 1);
      continue;
    }
    size_t end = at + 1;
    while (end < body.size() && !IsPdfSpace(static_cast<uint8_t>(body[end])) &&
           !IsDelimiter(static_cast<uint8_t>(body[end])))
      ++end;
    const std::string key(body.substr(at + 1, end - at - 1));
    const size_t valueEnd = SkipValue(body, end);
    entries.emplace_back(key, TrimSpace(body.substr(end, valueEnd - end)));
    at = SkipSpace(body, std::max(valueEnd, end + 1));
  }
  return entries;
}

std::vector<std::string_view> ArrayItems(std::string_view value) {
  std::vector<std::string_view> items;
  value = TrimSpace(value);
  if (value.size() < 2 || value.front() != '[') return items;
  size_t at = SkipSpace(value, 1);
  while (at < value.size() && value[at] != ']') {
    const size_t next = SkipValue(value, at);
    // No progress ends the list here, and the items read so far are kept.
    if (next <= at) break;
    items.push_back(TrimSpace(value.substr(at, next - at)));
    at = SkipSpace(value, next);
  }
  return items;
}

std::string_view NameText(std::string_view value) {
  value = TrimSpace(value);
  if (value.size() < 2 || value.front() != '/') return {};
  return value.substr(1);
}

PageBox ReadRect(std::string_view value) {
  const std::vector<std::string_view> items = ArrayItems(value);
  if (items.size() != 4) return {};
  double n[4] = {};
  for (size_t i = 0; i < 4; ++i) {
    size_t at = 0;
    if (!ScanReal(items[i], at, n[i]) || at != items[i].size()) return {};
  }
  // Any two opposite corners will do: [100 200 10 20] gives 10, 20, 100, 200.
  return {std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]), std::max(n[1], n[3])};
}

bool ReadInteger(std::string_view value, int64_t& number) {
  value = TrimSpace(value);
  size_t at = 0;
  return !value.empty() && ScanInteger(value, at, number) && at == value.size();
}
