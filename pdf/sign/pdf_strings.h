// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PDF strings and numbers as the update writes them (ISO 32000-1 7.3.4, 7.9.2).
// Numbers never go through printf, so the user's locale cannot change them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes with a backslash before each ( ) and \ ; nothing else changes.
std::string PdfEscapeLiteral(std::string_view bytes);
// The bytes of a literal string's content (between its parentheses) with the
// escapes of ISO 32000-1 7.3.4.2 resolved and end-of-line markers made LF.
std::string PdfDecodeLiteral(std::string_view content);

// "(" + escaped text + ")" when every byte is ASCII, else PdfUtf16HexString.
std::string PdfTextString(std::string_view utf8);
// "<FEFF" + UTF-16BE code units as upper-case hex + ">", also for ASCII.
std::string PdfUtf16HexString(std::string_view utf8);
// UTF-16 units of lenient UTF-8: continuation bytes are not checked, overlong
// forms are not rejected, stray bytes (80-BF, F8-FF) are skipped, and a lead
// byte without enough bytes after it ends the conversion.
std::vector<uint16_t> Utf8ToUtf16(std::string_view utf8);
// Windows-1252 bytes (the font's /WinAnsiEncoding) of UTF-8 text. ASCII stays
// as it is; characters outside the code page and malformed bytes become '?'.
std::string Utf8ToWinAnsi(std::string_view utf8);

// Decimal without sign padding or separators ("-" for negatives).
std::string FormatInteger(int64_t value);
// Decimal left-padded with 0 to `width` digits (longer values in full).
std::string FormatPadded(uint64_t value, int width);
// As printf "%g" in the C locale: six significant digits, trailing zeros dropped.
std::string FormatReal(double value);
