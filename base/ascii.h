// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Character classes of the ASCII range, the same in every locale. PDF and CSS
// tokens, page numbers and command words are ASCII: the C library's
// classifiers follow the process locale and must not decide them.
#include <string>
#include <string_view>

// Space, tab, line feed, vertical tab, form feed, carriage return: the set of
// isspace() in the "C" locale.
constexpr bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiAlpha(char c) { return IsAsciiUpper(c) || IsAsciiLower(c); }
constexpr bool IsAsciiAlnum(char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
constexpr bool IsAsciiHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Only 'A'-'Z' change; every other byte (UTF-8 included) is kept.
constexpr char AsciiToLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Copy with only 'A'-'Z' lowered.
std::string ToLowerAscii(std::string_view text);
// The text without leading and trailing ASCII space.
std::string_view TrimAsciiSpace(std::string_view text);
