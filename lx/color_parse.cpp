// SPDX-License-Identifier: GPL-3.0-or-later
// Colour texts: names, "#rgb[a]", "#rrggbb[aa]" and "rgb(...)"/"rgba(...)".
// Anything unreadable is opaque black.
#include <charconv>
#include <cmath>
#include <string>

#include "base/ascii.h"
#include "lx/style.h"

namespace Lx {
namespace {

// Turns a colour text into a Color without keeping any state. ParseColor trims the text, then
// tries the name table, the hexadecimal form and the parenthesised form in that order, and the
// first that applies decides. The parenthesised form goes through ReadNumbers for its values and
// Channel for the conversion to bytes.
constexpr Color kBlack{0, 0, 0, 255};

struct NamedColor {
  const char* name;
  Color color;
};

constexpr NamedColor kNamed[] = {
    {"white", {255, 255, 255, 255}},     {"black", {0, 0, 0, 255}},
    {"green", {0, 128, 0, 255}},         {"transparent", {0, 0, 0, 0}},
    {"red", {255, 0, 0, 255}},           {"blue", {0, 0, 255, 255}},
    {"gray", {128, 128, 128, 255}},      {"grey", {128, 128, 128, 255}},
    {"lightgray", {211, 211, 211, 255}}, {"lightgrey", {211, 211, 211, 255}},
    {"darkgray", {169, 169, 169, 255}},  {"darkgrey", {169, 169, 169, 255}},
    {"yellow", {255, 255, 0, 255}},      {"cyan", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},
};

// Any character that is not a hexadecimal digit counts as 0.
int HexDigit(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  c = AsciiToLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

Color ParseHex(std::string_view d) {
  auto pair = [&](size_t i) { return static_cast<uint8_t>(HexDigit(d[i]) * 16 + HexDigit(d[i + 1])); };
  // Times 17 repeats the digit: 8 becomes 0x88, which is 136, and f becomes 255.
  auto one = [&](size_t i) { return static_cast<uint8_t>(HexDigit(d[i]) * 17); };
  if (d.size() == 3 || d.size() == 4) {
    return {one(0), one(1), one(2), d.size() == 4 ? one(3) : uint8_t{255}};
  }
  // Seven digits use the first six and stay opaque; digits past the eighth are ignored. One, two
  // or five digits fall through to black.
  if (d.size() >= 6) return {pair(0), pair(2), pair(4), d.size() >= 8 ? pair(6) : uint8_t{255}};
  return kBlack;
}

// Reads up to four numbers separated by spaces; returns how many were read.
int ReadNumbers(std::string inner, double out[4]) {
  // Commas become spaces, so both separators work, even mixed.
  for (char& c : inner) {
    if (c == ',') c = ' ';
  }
  const char* p = inner.data();
  const char* end = inner.data() + inner.size();
  int count = 0;
  while (count < 4) {
    while (p < end && IsAsciiSpace(*p)) ++p;
    if (p < end && *p == '+') ++p;
    double v = 0;
    auto res = std::from_chars(p, end, v);  // locale-independent
    // Reading stops at the first thing that is not a number: "50%, 10" yields only 50.
    if (res.ec != std::errc()) break;
    out[count++] = v;
    p = res.ptr;
  }
  return count;
}

// Truncation toward zero, then the low 8 bits: 300 gives 44, -1 gives 255.
uint8_t Channel(double v) {
  // The bound also keeps the cast to int64_t defined; NaN and infinities give 0.
  if (!std::isfinite(v) || std::fabs(v) > 2e9) return 0;
  return static_cast<uint8_t>(static_cast<int64_t>(std::trunc(v)) & 0xFF);
}

Color ParseFunction(std::string_view t, size_t open, size_t close) {
  // Channels that are not given stay 0, and a missing alpha means opaque.
  double v[4] = {0, 0, 0, 255};
  const int n = ReadNumbers(std::string(t.substr(open + 1, close - open - 1)), v);
  if (n < 4) v[3] = 255;
  // For rgba, an alpha up to 1 is a fraction: 0.5 becomes 127.5 and then 127. Larger values are
  // taken as bytes already.
  if (v[3] <= 1 && t.find("rgba") != std::string_view::npos) v[3] *= 255;
  return {Channel(v[0]), Channel(v[1]), Channel(v[2]), Channel(v[3])};
}

}  // namespace

Color ParseColor(std::string_view text) {
  text = TrimAsciiSpace(text);
  const std::string lower = ToLowerAscii(text);
  for (const NamedColor& n : kNamed) {
    if (lower == n.name) return n.color;
  }
  if (!text.empty() && text[0] == '#') return ParseHex(text.substr(1));
  const size_t open = text.find('(');
  const size_t close = text.rfind(')');
  // The word before the parenthesis is not checked here; a matching pair in the right order is
  // enough.
  if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
    return ParseFunction(text, open, close);
  }
  return kBlack;
}

}  // namespace Lx
