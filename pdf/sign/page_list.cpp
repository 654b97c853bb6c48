// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/page_list.h"

#include <charconv>

#include "base/decimal.h"
#include "pdf/sign/texts.h"

namespace {

constexpr const char* kExample = sign_text::kPageListExample;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void SkipBlanks(std::string_view text, size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
}

// A run of digits as a page number; false for no digits or more than fit.
bool ReadPage(std::string_view text, size_t& at, uint64_t& page) {
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), page);
  if (error != std::errc{} || end == first) return false;
  at += static_cast<size_t>(end - first);
  return true;
}

std::string MissingPage(uint64_t page, size_t pageCount) {
  return sign_text::MissingPage(Decimal(page), Decimal(pageCount), pageCount == 1);
}

}  // namespace

std::string PageListProblem(std::string_view text, size_t pageCount) {
  size_t at = 0;
  bool any = false;
  while (true) {
    SkipBlanks(text, at);
    if (at >= text.size()) break;
    uint64_t first = 0, last = 0;
    if (!ReadPage(text, at, first)) return kExample;
    last = first;
    SkipBlanks(text, at);
    if (at < text.size() && text[at] == '-') {
      ++at;
      SkipBlanks(text, at);
      if (!ReadPage(text, at, last) || last < first) return kExample;
      SkipBlanks(text, at);
    }
    if (first == 0) return kExample;  // pages count from 1
    if (last > pageCount) return MissingPage(first > pageCount ? first : last, pageCount);
    any = true;
    if (at >= text.size()) break;
    if (text[at] != ',') return kExample;
    ++at;
  }
  return any ? std::string() : kExample;
}
