// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/utf8.h"

namespace Lx {

// Lengths, offsets and prefixes all rest on the same step, NextChar, which looks at lead bytes and
// does not check the bytes that follow. Their counts therefore agree with each other even on
// malformed text.
size_t Utf8CharBytes(uint8_t lead) {
  if ((lead & 0xE0) == 0xC0) return 2;  // 110xxxxx
  if ((lead & 0xF0) == 0xE0) return 3;  // 1110xxxx
  if ((lead & 0xF8) == 0xF0) return 4;  // 11110xxx
  return 1;
}

// Steps one character from byte `i`, never past the end of `text`.
static size_t NextChar(std::string_view text, size_t i) {
  const size_t n = Utf8CharBytes(static_cast<uint8_t>(text[i]));
  // Compares with the bytes that remain: a 3-byte lead with 2 bytes left jumps to the end and
  // counts as one character.
  return n > text.size() - i ? text.size() : i + n;
}

int32_t Utf8Length(std::string_view text) {
  int32_t count = 0;
  for (size_t i = 0; i < text.size(); i = NextChar(text, i)) ++count;
  return count;
}

// A negative index gives 0 and one past the last character gives the size in bytes.
size_t Utf8ByteOffset(std::string_view text, int32_t index) {
  size_t i = 0;
  for (int32_t k = 0; k < index && i < text.size(); ++k) i = NextChar(text, i);
  return i;
}

std::string Utf8Prefix(std::string_view text, int32_t count) {
  return std::string(text.substr(0, Utf8ByteOffset(text, count)));
}

std::string Utf8Encode(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp >= 0xD800 && cp <= 0xDFFF) {
    // Surrogates are not characters (RFC 3629, section 3).
  } else if (cp < 0x10000) {
    // 0x20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace Lx
