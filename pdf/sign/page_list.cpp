// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/page_list.h"

#include <charconv>
#include <limits>

#include "base/decimal.h"
#include "pdf/sign/texts.h"

namespace {

// Checks a typed page list from left to right and returns the message for the first problem found,
// or an empty string. Each item is a number with an optional second one after a dash; the helpers
// advance one shared position. An item is checked against the page count before the separator
// behind it is looked at.
constexpr const char* kExample = sign_text::kPageListExample;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void SkipBlanks(std::string_view text, size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
}

// A run of digits as a page number (saturated: a number too long for any
// document is still a page it lacks); false for no digits. `digits` is the
// number as typed, for the message.
bool ReadPage(std::string_view text, size_t& at, uint64_t& page, std::string_view& digits) {
  const size_t start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  if (at == start) return false;
  digits = text.substr(start, at - start);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), page);
  // On overflow from_chars leaves `page` unchanged, so the largest value is set here; it then
  // fails the page count check.
  if (error != std::errc{}) page = std::numeric_limits<uint64_t>::max();
  return true;
}

std::string MissingPage(uint64_t page, std::string_view digits, size_t pageCount) {
  // The saturated value is not what was typed, so the digits themselves are shown, less their
  // leading zeros.
  if (page == std::numeric_limits<uint64_t>::max()) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return sign_text::MissingPage(digits, Decimal(pageCount), pageCount == 1);
  }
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
    std::string_view firstDigits, lastDigits;
    if (!ReadPage(text, at, first, firstDigits)) return kExample;
    last = first;
    lastDigits = firstDigits;
    SkipBlanks(text, at);
    if (at < text.size() && text[at] == '-') {
      ++at;
      SkipBlanks(text, at);
      // A backward range such as "5-3" counts as no list, and so does a dash without a number
      // after it.
      if (!ReadPage(text, at, last, lastDigits) || last < first) return kExample;
      SkipBlanks(text, at);
    }
    if (first == 0) return sign_text::kPageZero;  // pages count from 1
    if (first > pageCount) return MissingPage(first, firstDigits, pageCount);
    if (last > pageCount) return MissingPage(last, lastDigits, pageCount);
    any = true;
    if (at >= text.size()) break;
    if (text[at] != ',') return kExample;
    ++at;
  }
  // Text that is empty or blank gets here with `any` false. "1," is accepted, since the loop ends
  // after the comma, while "1,,2" already failed in ReadPage.
  return any ? std::string() : kExample;
}
