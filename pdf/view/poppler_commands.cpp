// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/view/poppler_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "base/decimal.h"

// Turns paths, page numbers and widths into argument lists for poppler-utils, and reads pdfinfo's
// printed answer back into numbers. The functions share no state and run no tool; a caller passes
// the words on and hands the collected output to the parsers. The page count is parsed first,
// because the size parser needs it to dimension its result. Both parsers walk the output line by
// line through views into the caller's string, and unreadable input gives zeros, not an error.
int32_t ClampRenderWidth(int32_t width) { return std::clamp(width, kMinRenderWidth, kMaxRenderWidth); }

std::string ToolPathWord(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

std::vector<std::string> PdftoppmArguments(const std::string& pdfPath, int32_t pageNumber, int32_t width,
                                           const std::string& password) {
  const std::string page = Decimal(pageNumber);
  std::vector<std::string> arguments;
  if (!password.empty()) arguments = {"-upw", password};
  // First and last page are the same number, so one page comes out. The height of -1 lets pdftoppm
  // derive it from the width, which keeps the page's proportions.
  for (const std::string& word : {std::string("-q"), std::string("-cropbox"), std::string("-f"), page,
                                  std::string("-l"), page, std::string("-scale-to-x"), Decimal(width),
                                  std::string("-scale-to-y"), std::string("-1"), ToolPathWord(pdfPath)})
    arguments.push_back(word);
  return arguments;
}

std::vector<std::string> PdfinfoArguments(const std::string& pdfPath, const std::string& password) {
  std::vector<std::string> arguments;
  if (!password.empty()) arguments = {"-upw", password};
  for (const std::string& word :
       {std::string("-f"), std::string("1"), std::string("-l"), Decimal(kSizedPages), ToolPathWord(pdfPath)})
    arguments.push_back(word);
  return arguments;
}

namespace {

int32_t ParsePagesValue(std::string_view rest) {
  size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
  // from_chars accepts no plus sign, so one is stepped over here.
  if (i < rest.size() && rest[i] == '+') ++i;
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(rest.data() + i, rest.data() + rest.size(), value);
  (void)ptr;
  // A number too large for int32_t also ends as 0, which callers treat as no count.
  return ec == std::errc() ? value : 0;
}

}  // namespace

int32_t ParsePdfinfoPages(const std::string& output) {
  static constexpr std::string_view kPagesKey = "Pages:";
  std::string_view text = output;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line.substr(0, kPagesKey.size()) == kPagesKey) return ParsePagesValue(line.substr(kPagesKey.size()));
    // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}

namespace {

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t')) text.remove_prefix(1);
  return text;
}

// A non-negative decimal number at the start of `text`; advances past it.
bool TakeNumber(std::string_view& text, double& value) {
  text = SkipBlanks(text);
  std::string digits;
  size_t i = 0;
  for (; i < text.size() && i < 32; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '.' || c == ',') {
      digits += '.';
    } else {
      break;
    }
  }
  if (digits.empty()) return false;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole collected run must parse: "595,276" becomes 595.276, while "1.2.3" is refused and
  // stays in `text`.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return false;
  text.remove_prefix(i);
  return true;
}

bool TakeWord(std::string_view& text, std::string_view word) {
  text = SkipBlanks(text);
  // Only a prefix is compared, so "Page" also matches "Pages: 12"; the number expected next then
  // fails on the "s" and the line is skipped.
  if (text.substr(0, word.size()) != word) return false;
  text.remove_prefix(word.size());
  return true;
}

}  // namespace

std::vector<PdfinfoPageSize> ParsePdfinfoPageSizes(const std::string& output, int32_t count) {
  count = std::clamp(count, 0, kSizedPages);
  std::vector<PdfinfoPageSize> sizes(static_cast<size_t>(count));
  std::vector<bool> turned(sizes.size(), false);
  std::string_view text = output;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Advanced before parsing, so that `continue` below cannot repeat a line.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    double number = 0;
    if (!TakeWord(line, "Page") || !TakeNumber(line, number) || number < 1 || number > count) continue;
    const size_t index = static_cast<size_t>(number) - 1;
    double a = 0, b = 0;
    if (TakeWord(line, "size:") && TakeNumber(line, a) && TakeWord(line, "x") && TakeNumber(line, b)) {
      sizes[index] = {a, b};
    } else if (TakeWord(line, "rot:") && TakeNumber(line, a)) {
      // 270 gives 3, an odd number of quarter turns, so the sides swap; 180 gives 2 and they stay.
      const long quarter = std::lround(a / 90.0);
      turned[index] = quarter % 2 != 0;
    }
  }
  // Swapping waits until all lines are read, so a page's size and rotation may come in either
  // order.
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (turned[i]) std::swap(sizes[i].width, sizes[i].height);
  }
  return sizes;
}

std::vector<std::string> PdftotextArguments(const std::string& pdfPath, int32_t pageNumber) {
  const std::string page = Decimal(pageNumber);
  const std::string path = !pdfPath.empty() && pdfPath[0] == '-' ? "./" + pdfPath : pdfPath;
  return {"-q", "-layout", "-enc", "UTF-8", "-f", page, "-l", page, path, "-"};
}
