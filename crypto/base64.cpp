// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/base64.h"

#include <array>

namespace {

// Decodes base64 by dropping whitespace and then turning each four characters into one to three
// bytes. Base64Decode works on a compact copy, so its length check and last-group test ignore line
// breaks, and DecodeGroup looks characters up in a reverse table built on first use.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xFF;
constexpr size_t kGroupChars = 4;  // RFC 4648 section 4: 4 characters, 3 bytes

const std::array<uint8_t, 256>& ReverseTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    t.fill(kInvalid);
    for (uint8_t i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = i;
    return t;
  }();
  return table;
}

bool IsIgnoredSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Decodes one group; `last` says whether padding may appear in it.
bool DecodeGroup(const char* group, bool last, Bytes& out) {
  const auto& table = ReverseTable();
  uint32_t bits = 0;
  int padding = 0;
  for (size_t i = 0; i < kGroupChars; ++i) {
    char c = group[i];
    uint32_t value = 0;
    if (c == '=') {
      // The first two characters are both needed for a single byte, so neither may be padding.
      if (!last || i < 2) return false;
      ++padding;
    } else {
      value = table[static_cast<uint8_t>(c)];
      // The padding test rejects data after "=", as in "AB=C".
      if (value == kInvalid || padding > 0) return false;
    }
    bits = (bits << 6) | value;
  }
  // Padding adds zero bits, so the bytes keep their places: "TQ==" has values 19 and 16, giving
  // bits 0x4D0000 and the one byte 0x4D.
  out.push_back(static_cast<uint8_t>(bits >> 16));
  if (padding < 2) out.push_back(static_cast<uint8_t>(bits >> 8));
  if (padding == 0) out.push_back(static_cast<uint8_t>(bits));
  return true;
}

}  // namespace

bool Base64Decode(const std::string& text, Bytes& out) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text) {
    if (!IsIgnoredSpace(c)) compact.push_back(c);
  }
  if (compact.empty()) {
    out.clear();
    return true;
  }
  if (compact.size() % kGroupChars != 0) return false;
  out.clear();
  out.reserve(compact.size() / kGroupChars * 3);
  for (size_t at = 0; at < compact.size(); at += kGroupChars) {
    bool last = at + kGroupChars == compact.size();
    if (!DecodeGroup(compact.data() + at, last, out)) return false;
  }
  return true;
}
