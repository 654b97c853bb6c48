// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/verify/pdf_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/ascii.h"
#include "pdf/sign/pdf_lexer.h"
#include "pdf/sign/pdf_strings.h"

namespace {

// Names, numbers and keywords run on while this holds, so white space or a delimiter ends them.
bool IsRegular(char c) {
  const auto u = static_cast<uint8_t>(c);
  return !IsPdfSpace(u) && !IsDelimiter(u);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A recursive descent parser over one position. Each reader starts with `pos_` on the first
// character of its value and leaves it just after the last. After a false result neither `pos_`
// nor the output is meaningful, and the whole parse is given up.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Exactly one value may be present: "1 2" fails because text is left over.
  bool Whole(PdfValue& out) {
    if (!Value(out, 0)) return false;
    return SkipSpace(text_, pos_) == text_.size();
  }

 private:
  bool Value(PdfValue& out, int depth) {
    // Bounds the recursion, so that deeply nested arrays or dictionaries fail instead of
    // exhausting the stack.
    if (depth > kMaxPdfValueDepth) return false;
    pos_ = SkipSpace(text_, pos_);
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    // Must come before the test for a single "<", or each dictionary would be read as a
    // hexadecimal string.
    if (c == '<' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '<') return Dict(out, depth);
    if (c == '<') return HexString(out);
    if (c == '(') return LiteralString(out);
    if (c == '[') return Array(out, depth);
    if (c == '/') return Name(out);
    if (IsAsciiDigit(c) || c == '+' || c == '-' || c == '.') return Number(out);
    return Keyword(out);
  }

  // Leaves `keys` sorted and unique, with `items` in step: "<< /B 1 /A 2 /B 3 >>" gives the keys
  // A, B and the items 2, 1. Get's binary search and SameValue's comparison both rely on this.
  bool Dict(PdfValue& out, int depth) {
    out.kind = PdfKind::Dict;
    pos_ += 2;
    std::vector<std::pair<std::string, PdfValue>> entries;
    for (;;) {
      pos_ = SkipSpace(text_, pos_);
      if (pos_ >= text_.size()) return false;
      if (text_[pos_] == '>') {
        if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '>') return false;
        pos_ += 2;
        break;
      }
      PdfValue key;
      if (text_[pos_] != '/' || !Name(key)) return false;
      PdfValue value;
      if (!Value(value, depth + 1)) return false;
      entries.emplace_back(std::move(key.text), std::move(value));
    }
    // Sorted by key; stable, so that the first of a repeated key stays first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, value] : entries) {
      // Sorting has put equal keys side by side, so comparing with the last one kept is enough to
      // drop repeats.
      if (!out.keys.empty() && out.keys.back() == key) continue;
      out.keys.push_back(std::move(key));
      out.items.push_back(std::move(value));
    }
    return true;
  }

  bool Array(PdfValue& out, int depth) {
    out.kind = PdfKind::Array;
    ++pos_;
    for (;;) {
      pos_ = SkipSpace(text_, pos_);
      if (pos_ >= text_.size()) return false;
      if (text_[pos_] == ']') {
        ++pos_;
        return true;
      }
      PdfValue item;
      if (!Value(item, depth + 1)) return false;
      out.items.push_back(std::move(item));
    }
  }

  // Escapes are resolved, so "/A#42" and "/AB" give the same text. A "#" without two hexadecimal
  // digits after it stays as it is, and "/" alone is an empty name.
  bool Name(PdfValue& out) {
    out.kind = PdfKind::Name;
    ++pos_;
    while (pos_ < text_.size() && IsRegular(text_[pos_])) {
      const char c = text_[pos_];
      if (c == '#' && pos_ + 2 < text_.size() && HexValue(text_[pos_ + 1]) >= 0 &&
          HexValue(text_[pos_ + 2]) >= 0) {
        out.text += static_cast<char>(HexValue(text_[pos_ + 1]) * 16 + HexValue(text_[pos_ + 2]));
        pos_ += 3;
        continue;
      }
      out.text += c;
      ++pos_;
    }
    return true;
  }

  bool HexString(PdfValue& out) {
    out.kind = PdfKind::String;
    ++pos_;
    int high = -1;
    while (pos_ < text_.size() && text_[pos_] != '>') {
      const char c = text_[pos_++];
      if (IsPdfSpace(static_cast<uint8_t>(c))) continue;
      const int digit = HexValue(c);
      if (digit < 0) return false;
      if (high < 0) {
        high = digit;
      } else {
        out.text += static_cast<char>(high * 16 + digit);
        high = -1;
      }
    }
    // The text ended before ">".
    if (pos_ >= text_.size()) return false;
    ++pos_;
    // A last odd digit counts as the high half of a byte: "<415>" gives 0x41 0x50.
    if (high >= 0) out.text += static_cast<char>(high * 16);
    return true;
  }

  // Finds the closing parenthesis first and decodes afterwards. Inner pairs are counted, so
  // "(a(b)c)" is one string.
  bool LiteralString(PdfValue& out) {
    out.kind = PdfKind::String;
    const size_t start = ++pos_;
    int depth = 1;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\\') {
        // Skips the escaped character too, so that "\)" does not close the string. A backslash at
        // the very end takes `pos_` past the text, which ends the loop and fails.
        pos_ += 2;
        continue;
      }
      ++pos_;
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) {
        out.text = PdfDecodeLiteral(text_.substr(start, pos_ - 1 - start));
        return true;
      }
    }
    return false;
  }

  // A number, or "N G R" as a whole.
  bool Number(PdfValue& out) {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsRegular(text_[pos_])) ++pos_;
    const std::string_view token = text_.substr(start, pos_ - start);
    if (!ReadNumber(token, out.number)) return false;
    out.kind = PdfKind::Number;
    // A sign or a dot rules out an object number, so this can only be a plain number.
    if (token.find_first_not_of("0123456789") != std::string_view::npos) return true;
    // "N G R": two unsigned integers and R, each delimited.
    size_t p = SkipSpace(text_, pos_);
    // Looks ahead with `p` and leaves `pos_` after the first number. If any test below fails, that
    // number stands alone: "[1 2 3]" has three items, "[12 0 R]" has one.
    const size_t genStart = p;
    while (p < text_.size() && IsAsciiDigit(text_[p])) ++p;
    if (p == genStart || p >= text_.size() || IsRegular(text_[p])) return true;
    const size_t genEnd = p;
    p = SkipSpace(text_, p);
    // R must stand alone; a longer word that starts with R does not make a reference.
    if (p >= text_.size() || text_[p] != 'R' || (p + 1 < text_.size() && IsRegular(text_[p + 1])))
      return true;
    int64_t object = 0, generation = 0;
    // Digits too large for 64 bits leave the value a plain number.
    if (std::from_chars(token.data(), token.data() + token.size(), object).ec != std::errc() ||
        std::from_chars(text_.data() + genStart, text_.data() + genEnd, generation).ec != std::errc())
      return true;
    out.kind = PdfKind::Reference;
    out.object = object;
    out.generation = generation;
    // Clears what ReadNumber stored for the object number.
    out.number = 0;
    pos_ = p + 1;
    return true;
  }

  // Sign, digits, at most one dot (ISO 32000-1 7.3.3); no exponent. Trailing
  // zeros of the fraction are dropped before one division, so that "841.89"
  // and "841.890" give the very same double.
  static bool ReadNumber(std::string_view token, double& value) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    std::string digits;
    int fraction = 0;
    bool dot = false;
    for (; i < token.size(); ++i) {
      const char c = token[i];
      // A second dot falls through to the last branch and fails.
      if (c == '.' && !dot) {
        dot = true;
      } else if (IsAsciiDigit(c)) {
        digits += c;
        fraction += dot ? 1 : 0;
      } else {
        return false;
      }
    }
    // A sign or a dot without digits is no number.
    if (digits.empty()) return false;
    // "841.890" starts as the digits 841890 with fraction 3 and ends as 84189 with fraction 2,
    // divided by 100. Zeros before the dot are kept, since the loop stops when the fraction is
    // used up.
    while (fraction > 0 && digits.back() == '0') {
      digits.pop_back();
      --fraction;
    }
    double mantissa = 0;
    for (char c : digits) mantissa = mantissa * 10 + (c - '0');
    double divisor = 1;
    for (int k = 0; k < fraction; ++k) divisor *= 10;
    value = (negative ? -mantissa : mantissa) / divisor;
    // Hundreds of digits overflow both to infinity, and the quotient to NaN,
    // which equals nothing, not even itself: no number of a real file.
    return std::isfinite(value);
  }

  // Accepts true, false and null only. A stray closing delimiter gives an empty word and fails
  // here as well.
  bool Keyword(PdfValue& out) {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsRegular(text_[pos_])) ++pos_;
    const std::string_view word = text_.substr(start, pos_ - start);
    if (word == "true" || word == "false") {
      out.kind = PdfKind::Boolean;
      out.boolean = word == "true";
      return true;
    }
    if (word == "null") {
      out.kind = PdfKind::Null;
      return true;
    }
    return false;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

// Returns null when this is no dictionary or lacks the key. The pointer leads into `items`, so it
// holds only while this value is alive and unchanged.
const PdfValue* PdfValue::Get(std::string_view key) const {
  if (kind != PdfKind::Dict) return nullptr;
  const auto found = std::lower_bound(keys.begin(), keys.end(), key);
  if (found == keys.end() || *found != key) return nullptr;
  return &items[static_cast<size_t>(found - keys.begin())];
}

// Clears `out` first, so nothing of an earlier value remains; after false it may be partly filled.
bool ParsePdfValue(std::string_view text, PdfValue& out) {
  out = PdfValue{};
  return Parser(text).Whole(out);
}

// Compares parsed values, not their spelling: "(A)" equals "<41>", and 1.0 equals 1.
bool SameValue(const PdfValue& a, const PdfValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case PdfKind::Null: return true;
    case PdfKind::Boolean: return a.boolean == b.boolean;
    case PdfKind::Number: return a.number == b.number;
    case PdfKind::String:
    case PdfKind::Name: return a.text == b.text;
    // References match by object number alone. What they point to is not looked at, so a caller
    // that cares about the target has to follow it.
    case PdfKind::Reference: return a.object == b.object;
    case PdfKind::Array:
    case PdfKind::Dict:
      // Keys are sorted, so the order in which a dictionary was written makes no difference. An
      // array has no keys, and its items are compared in order.
      if (a.keys != b.keys || a.items.size() != b.items.size()) return false;
      for (size_t i = 0; i < a.items.size(); ++i)
        if (!SameValue(a.items[i], b.items[i])) return false;
      return true;
  }
  return false;
}
