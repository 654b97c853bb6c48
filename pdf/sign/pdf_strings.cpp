// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/pdf_strings.h"

#include <charconv>
#include <cstdint>

#include "base/decimal.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Byte order mark of a UTF-16BE text string (ISO 32000-1 7.9.2.2).
constexpr char kUtf16Bom[] = "FEFF";

void AppendUnitHex(std::string& out, uint16_t unit) {
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

// One escape after a backslash at content[i - 1]; returns the next position.
size_t DecodeEscape(std::string_view content, size_t i, std::string& out) {
  if (i >= content.size()) return i;  // a lone trailing backslash is dropped
  const char c = content[i];
  switch (c) {
    case 'n': out += '\n'; return i + 1;
    case 'r': out += '\r'; return i + 1;
    case 't': out += '\t'; return i + 1;
    case 'b': out += '\b'; return i + 1;
    case 'f': out += '\f'; return i + 1;
    case '\r':  // backslash + end of line: the line continues
      return (i + 1 < content.size() && content[i + 1] == '\n') ? i + 2 : i + 1;
    case '\n': return i + 1;
    default: break;
  }
  if (!IsOctalDigit(c)) {
    out += c;  // \( \) \\ and any other character stand for themselves
    return i + 1;
  }
  unsigned value = 0;
  size_t j = i;
  while (j < content.size() && j < i + 3 && IsOctalDigit(content[j])) {
    value = value * 8 + static_cast<unsigned>(content[j] - '0');
    ++j;
  }
  out += static_cast<char>(value & 0xFF);  // high-order overflow is ignored (7.3.4.2)
  return j;
}

// Strict UTF-8 decoding of one character at text[i]. Returns the length of
// the sequence and the code point, or 0 for a malformed sequence.
size_t DecodeStrict(std::string_view text, size_t i, uint32_t& cp) {
  const auto b0 = static_cast<uint8_t>(text[i]);
  size_t length = 0;
  uint32_t min = 0;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2, min = 0x80, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, min = 0x800, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// Windows-1252 positions 80-9F that hold characters (the rest of 80-9F is
// unassigned); A0-FF equal Latin-1.
struct WinAnsiExtra {
  uint16_t codePoint;
  uint8_t byte;
};
constexpr WinAnsiExtra kWinAnsiExtras[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

char WinAnsiByte(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (const auto& extra : kWinAnsiExtras)
    if (extra.codePoint == cp) return static_cast<char>(extra.byte);
  return '?';
}

}  // namespace

std::string PdfEscapeLiteral(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string PdfDecodeLiteral(std::string_view content) {
  std::string out;
  out.reserve(content.size());
  size_t i = 0;
  while (i < content.size()) {
    const char c = content[i];
    if (c == '\\') {
      i = DecodeEscape(content, i + 1, out);
    } else if (c == '\r') {  // an unescaped end of line is read as LF (7.3.4.2)
      out += '\n';
      i += (i + 1 < content.size() && content[i + 1] == '\n') ? 2 : 1;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::string PdfTextString(std::string_view utf8) {
  for (char c : utf8)
    if (static_cast<uint8_t>(c) >= 0x80) return PdfUtf16HexString(utf8);
  return "(" + PdfEscapeLiteral(utf8) + ")";
}

std::string PdfUtf16HexString(std::string_view utf8) {
  std::string out = std::string("<") + kUtf16Bom;
  for (uint16_t unit : Utf8ToUtf16(utf8)) AppendUnitHex(out, unit);
  out += '>';
  return out;
}

std::vector<uint16_t> Utf8ToUtf16(std::string_view utf8) {
  std::vector<uint16_t> units;
  units.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    size_t follow = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
      units.push_back(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      follow = 1, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      follow = 2, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      follow = 3, cp = lead & 0x07;
    } else {
      ++i;  // stray continuation byte or F8-FF
      continue;
    }
    if (utf8.size() - i - 1 < follow) break;  // truncated: keep what we have
    for (size_t k = 1; k <= follow; ++k) cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    i += follow + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(cp));
    }
  }
  return units;
}

std::string Utf8ToWinAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    uint32_t cp = 0;
    const size_t length = DecodeStrict(utf8, i, cp);
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    out += WinAnsiByte(cp);
    i += length;
  }
  return out;
}

std::string FormatInteger(int64_t value) { return Decimal(value); }

std::string FormatPadded(uint64_t value, int width) {
  std::string digits = Decimal(value);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  return digits;
}

std::string FormatReal(double value) {
  // to_chars with general format and precision 6 is defined as printf "%.6g"
  // in the C locale, which is what "%g" means.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}
