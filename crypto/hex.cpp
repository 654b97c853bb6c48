// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/hex.h"

namespace {

// Converts between bytes and hexadecimal text, writing upper case and reading either case.
// Decoding carries one half-finished byte from character to character, which is why separators may
// stand anywhere.
constexpr char kHexDigits[] = "0123456789ABCDEF";
// Also marks "no high digit waiting" in HexDecode; real digits are 0 to 15, so it cannot collide.
constexpr int kNotDigit = -1;

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return kNotDigit;
}

// Separators people paste between bytes ("30 31", "30:31", "30_31").
bool IsSeparator(char c) { return c == ' ' || c == ':' || c == '_'; }

}  // namespace

std::string HexEncode(const uint8_t* data, size_t length) {
  std::string text;
  text.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) {
    text.push_back(kHexDigits[data[i] >> 4]);
    text.push_back(kHexDigits[data[i] & 0x0F]);
  }
  return text;
}

std::string HexEncode(const Bytes& data) { return HexEncode(data.data(), data.size()); }

Bytes HexDecode(const std::string& text) {
  Bytes out;
  out.reserve(text.size() / 2);
  int pending = kNotDigit;
  for (char c : text) {
    if (IsSeparator(c)) continue;
    int digit = DigitValue(c);
    // Bytes already decoded are discarded too, so a caller cannot tell rejected text from empty
    // text.
    if (digit == kNotDigit) return {};
    if (pending == kNotDigit) {
      pending = digit;
    } else {
      out.push_back(static_cast<uint8_t>(pending * 16 + digit));
      pending = kNotDigit;
    }
  }
  return out;  // a lone trailing digit is dropped
}
