// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/pdf_lexer.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/ascii.h"

namespace {

// The white space scanf skips (isspace() in the "C" locale).
size_t SkipCSpace(std::string_view text, size_t pos) {
  while (pos < text.size() && IsAsciiSpace(text[pos])) ++pos;
  return pos;
}

// A name's characters after the slash run until white space or a delimiter.
size_t SkipNameChars(std::string_view text, size_t pos) {
  while (pos < text.size()) {
    const auto c = static_cast<uint8_t>(text[pos]);
    if (IsPdfSpace(c) || IsDelimiter(c)) break;
    ++pos;
  }
  return pos;
}

// From just after "(": the position after the ")" closing the first level.
size_t SkipLiteral(std::string_view text, size_t pos) {
  // The opening parenthesis is already behind `pos`, hence depth 1. For "a(b)c) x" from 0 the
  // depth goes 2, 1, 0 and the result is 6.
  int depth = 1;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\\') {
      // The escaped byte goes with its backslash, so "\)" closes nothing. This may step past the
      // end, which stops the loop and yields text.size().
      pos += 2;
      continue;
    }
    ++pos;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return pos;
  }
  return text.size();
}

// From just after "<": the position after the next ">".
size_t SkipHexString(std::string_view text, size_t pos) {
  const size_t close = text.find('>', pos);
  return close == std::string_view::npos ? text.size() : close + 1;
}

// A bare token at `pos`; "12 0 R" as a whole when the token is the number of
// an indirect reference.
size_t SkipToken(std::string_view text, size_t pos) {
  const size_t end = SkipNameChars(text, pos);
  // An unchanged position means a delimiter that starts no token. Only a token starting with a
  // digit can begin a reference.
  if (end == pos || !IsAsciiDigit(text[pos])) return end;
  size_t p = SkipPdfSpaceOnly(text, end);
  if (p == end) return end;
  const size_t genEnd = SkipDigits(text, p);
  if (genEnd == p) return end;
  p = SkipPdfSpaceOnly(text, genEnd);
  // For "12 0 R" at 0, `end` is 2, the generation ends at 4 and the R at 5 gives 6. Whenever a
  // part is missing, only the first number is skipped, so "12 0 5" yields 2.
  if (p == genEnd || p >= text.size() || text[p] != 'R') return end;
  ++p;
  // The R must stand alone: "12 0 Rx" is no reference, whereas "12 0 R]" and "12 0 R/" are.
  if (p < text.size() && !IsPdfSpace(static_cast<uint8_t>(text[p])) &&
      !IsDelimiter(static_cast<uint8_t>(text[p])))
    return end;
  return p;
}

// Containers still open while skipping a value.
enum class Open : uint8_t { Dict, Array };

// Steps over the start of one value at `pos` (not white space). Scalars are
// skipped whole; a dictionary or array is opened (pushed) and the position
// after its opening bracket is returned. A byte that cannot start a value
// returns `pos` itself.
size_t StartValue(std::string_view text, size_t pos, std::vector<Open>& open) {
  const char c = text[pos];
  if (c == '<') {
    // Must be tested before the hex string, which begins with the same byte.
    if (pos + 1 < text.size() && text[pos + 1] == '<') {
      open.push_back(Open::Dict);
      return pos + 2;
    }
    return SkipHexString(text, pos + 1);
  }
  if (c == '(') return SkipLiteral(text, pos + 1);
  if (c == '[') {
    open.push_back(Open::Array);
    return pos + 1;
  }
  if (c == '/') return SkipNameChars(text, pos + 1);
  return SkipToken(text, pos);
}

// The position after a closing bracket of the innermost container at `pos`,
// or 0 when the byte there does not close it.
size_t CloseValue(std::string_view text, size_t pos, Open innermost) {
  // Zero can mean "not closed" because a real closing position is at least 1.
  if (innermost == Open::Array) return text[pos] == ']' ? pos + 1 : 0;
  if (text[pos] != '>') return 0;
  return (pos + 1 < text.size() && text[pos + 1] == '>') ? pos + 2 : pos + 1;
}

// Dictionary body [open + 2, end - 2) of the "<<" at `open`, when it spans at

}  // namespace

size_t SkipDigits(std::string_view text, size_t pos) {
  while (pos < text.size() && IsAsciiDigit(text[pos])) ++pos;
  return pos;
}

size_t SkipPdfSpaceOnly(std::string_view text, size_t pos) {
  while (pos < text.size() && IsPdfSpace(static_cast<uint8_t>(text[pos]))) ++pos;
  return pos;
}

bool StartsWithAt(std::string_view text, size_t pos, std::string_view what) {
  // The first test keeps the subtraction from wrapping when `pos` lies past the end.
  return pos <= text.size() && text.size() - pos >= what.size() && text.compare(pos, what.size(), what) == 0;
}

bool DictBodyAt(std::string_view text, size_t open, std::string& body) {
  if (!StartsWithAt(text, open, "<<")) return false;
  bool closed = false;
  const size_t end = SkipValueChecked(text, open, closed);
  // Anything shorter than "<<>>" would make the length below wrap. For "<</A 1>>" at 0, `end` is 8
  // and the body is the 4 bytes "/A 1".
  if (!closed || end < open + 4) return false;
  body.assign(text.substr(open + 2, end - 2 - (open + 2)));
  return true;
}

// The result is a view into `body` and lives no longer than its text.
std::string_view DictValue(std::string_view body, std::string_view key) {
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end)) return {};
  return TrimSpace(body.substr(start, end - start));
}

bool IsPdfSpace(uint8_t c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool IsDelimiter(uint8_t c) {
  switch (c) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%': return true;
    default: return false;
  }
}

size_t SkipSpace(std::string_view text, size_t pos) {
  while (pos < text.size()) {
    const auto c = static_cast<uint8_t>(text[pos]);
    if (IsPdfSpace(c)) {
      ++pos;
    } else if (c == '%') {
      const size_t eol = text.find_first_of("\r\n", pos);
      if (eol == std::string_view::npos) return text.size();
      // Stops on the line end itself, which the next round skips as white space.
      pos = eol;
    } else {
      return pos;
    }
  }
  return text.size();
}

size_t SkipValue(std::string_view text, size_t pos) {
  bool closed = false;
  return SkipValueChecked(text, pos, closed);
}

size_t SkipValueChecked(std::string_view text, size_t pos, bool& closed) {
  // Set first so that the early returns at the end of the text report false. A scalar opens no
  // container, skips the loop and reports true.
  closed = false;
  size_t p = SkipSpace(text, pos);
  if (p >= text.size()) return text.size();
  // An explicit stack instead of recursion: deeply nested input cannot
  // exhaust the call stack.
  std::vector<Open> open;
  p = StartValue(text, p, open);
  while (!open.empty()) {
    p = SkipSpace(text, p);
    if (p >= text.size()) return text.size();
    const size_t closing = CloseValue(text, p, open.back());
    if (closing != 0) {
      open.pop_back();
      p = closing;
      continue;
    }
    const size_t next = StartValue(text, p, open);
    // A byte that neither closes the innermost container nor starts a value, such as the "]" in
    // "<</A ] >>", would otherwise hold the loop in place.
    p = next > p ? next : p + 1;  // a stray byte is passed over
  }
  closed = p <= text.size();
  return std::min(p, text.size());
}

// Walks the body in key and value steps, so a name used as a value is not taken for a key: in
// "/Type /Page /Page 3" the key "Page" finds 3. Nested dictionaries are skipped whole, and the
// first of duplicate keys wins.
bool FindKey(std::string_view body, std::string_view key, size_t& start, size_t& end) {
  size_t p = 0;
  while (true) {
    p = SkipSpace(body, p);
    if (p >= body.size()) return false;
    size_t from = p;
    if (body[p] == '/') {
      const size_t nameEnd = SkipNameChars(body, p + 1);
      if (body.substr(p + 1, nameEnd - p - 1) == key) {
        start = nameEnd;
        end = SkipValue(body, nameEnd);
        // False when the name is the last thing in the body and no value follows.
        return end > start;
      }
      from = nameEnd;
    }
    const size_t next = SkipValue(body, from);
    p = next > from ? next : from + 1;
  }
}

bool DictInteger(std::string_view body, std::string_view key, int64_t& value) {
  const std::string_view text = DictValue(body, key);
  size_t pos = 0;
  // The rest must be blank or a comment, which rejects "1.5" and "12 0 R" although both start with
  // an integer. `value` may already be written when this returns false.
  return ScanInteger(text, pos, value) && SkipSpace(text, pos) == text.size();
}

bool GetReference(std::string_view body, std::string_view key, int64_t& number) {
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end)) return false;
  int64_t n = 0, generation = 0;
  char letter = 0;
  // FindKey's range ends with the value, so the scan cannot borrow numbers from the next entry.
  if (ScanReference(body.substr(start, end - start), 0, n, generation, letter) != 3) return false;
  // Only generation 0 is accepted, and `number` stays untouched on every failure.
  if (letter != 'R' || n < 1 || generation != 0) return false;
  number = n;
  return true;
}

std::string_view TrimSpace(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsPdfSpace(static_cast<uint8_t>(text[begin]))) ++begin;
  while (end > begin && IsPdfSpace(static_cast<uint8_t>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

bool ScanInteger(std::string_view text, size_t& pos, int64_t& value) {
  size_t p = SkipCSpace(text, pos);
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  const size_t digitsEnd = SkipDigits(text, p);
  if (digitsEnd == p) return false;
  uint64_t magnitude = 0;
  const auto parsed = std::from_chars(text.data() + p, text.data() + digitsEnd, magnitude);
  if (parsed.ec != std::errc()) return false;
  constexpr uint64_t kMax = static_cast<uint64_t>(INT64_MAX);
  // A negative number may be one larger in magnitude, which admits INT64_MIN. Negating in unsigned
  // arithmetic below avoids signed overflow for that value.
  if (magnitude > kMax + (negative ? 1 : 0)) return false;
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  pos = digitsEnd;
  return true;
}

bool ScanReal(std::string_view text, size_t& pos, double& value) {
  size_t p = SkipCSpace(text, pos);
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  // from_chars takes no sign of its own here; a second sign is no number.
  if (p >= text.size() || text[p] == '+' || text[p] == '-') return false;
  double parsed = 0;
  const auto result =
      std::from_chars(text.data() + p, text.data() + text.size(), parsed, std::chars_format::general);
  if (result.ec != std::errc()) return false;
  value = negative ? -parsed : parsed;
  // Parsing stops at the first byte that is not part of the number, so "1.5 Tf" read from 0 leaves
  // `pos` at 3.
  pos = static_cast<size_t>(result.ptr - text.data());
  return true;
}

// `pos` is a copy, so the caller's position does not move. Outputs are filled in order: a result
// of 1 means only `number` was set.
int ScanReference(std::string_view text, size_t pos, int64_t& number, int64_t& generation, char& letter) {
  if (!ScanInteger(text, pos, number)) return 0;
  if (!ScanInteger(text, pos, generation)) return 1;
  pos = SkipCSpace(text, pos);
  if (pos >= text.size()) return 2;
  letter = text[pos];
  return 3;
}

std::vector<int64_t> ArrayReferences(std::string_view value) {
  std::vector<int64_t> numbers;
  const std::string_view array = TrimSpace(value);
  if (array.size() < 2 || array.front() != '[') return numbers;
  size_t p = 1;
  while ((p = SkipSpace(array, p)) < array.size() && array[p] != ']') {
    const size_t next = SkipValue(array, p);
    int64_t number = 0, generation = 0;
    char letter = 0;
    // Cutting the text at `next` confines the scan to this item. In "[5 6 0 R]" the 5 is an item
    // of its own and yields one number, then "6 0 R" adds 6. References inside nested containers
    // are not collected.
    if (ScanReference(array.substr(0, next), p, number, generation, letter) == 3 && letter == 'R') {
      numbers.push_back(number);
    }
    // A stray delimiter makes no progress, so reading ends there with the numbers found so far.
    if (next <= p) break;
    p = next;
  }
  return numbers;
}

// One flat pass with a depth counter instead of a stack. White space and comments leave the run of
// integers intact; other tokens reset it, so an R counts only directly after two integers.
ValueFacts ScanValueFacts(std::string_view text) {
  ValueFacts facts;
  size_t depth = 0;
  int64_t numbers[2] = {0, 0};
  int count = 0;  // integer tokens just before, at most the last two
  auto open = [&] {
    facts.depth = std::max(facts.depth, ++depth);
    count = 0;
  };
  size_t p = 0;
  while (p < text.size()) {
    const auto c = static_cast<uint8_t>(text[p]);
    const bool twice = p + 1 < text.size() && text[p + 1] == text[p];
    if (IsPdfSpace(c)) {
      ++p;
    } else if (c == '%') {
      while (p < text.size() && text[p] != '\r' && text[p] != '\n') ++p;
    } else if (c == '(') {
      p = SkipLiteral(text, p + 1);
      count = 0;
    } else if (c == '<' && twice) {
      open();
      p += 2;
    } else if (c == '<') {
      p = SkipHexString(text, p + 1);
      count = 0;
    } else if (c == '[') {
      open();
      ++p;
    } else if ((c == '>' && twice) || c == ']') {
      // A closer without an opener is ignored, which keeps the unsigned depth from wrapping.
      if (depth > 0) --depth;
      p += c == ']' ? 1 : 2;
      count = 0;
    } else if (c == '/') {
      p = SkipNameChars(text, p + 1);
      count = 0;
    } else if (IsDelimiter(c)) {
      ++p;
      count = 0;
    } else {
      const size_t end = SkipNameChars(text, p);
      const std::string_view token = text.substr(p, end - p);
      int64_t value = 0;
      const auto parsed = std::from_chars(token.data(), token.data() + token.size(), value);
      // Object number 0 is never recorded as a reference.
      if (token == "R" && count == 2 && numbers[0] >= 1) {
        facts.references.push_back(numbers[0]);
        count = 0;
      } else if (IsAsciiDigit(token.front()) && parsed.ec == std::errc() &&
                 parsed.ptr == token.data() + token.size()) {
        // Slides the window to the last two integers: in "5 6 0 R" it holds 5 and 6, then 6 and 0,
        // so the R records 6.
        if (count == 2) numbers[0] = numbers[1];
        numbers[count == 2 ? 1 : count] = value;
        count = count == 2 ? 2 : count + 1;
      } else {
        count = 0;
      }
      p = end;
    }
  }
  return facts;
}
