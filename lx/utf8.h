// SPDX-License-Identifier: GPL-3.0-or-later
// Counting and cutting UTF-8 text by characters. A lead byte 110xxxxx
// starts a 2-byte character, 1110xxxx a 3-byte one, 11110xxx a 4-byte one;
// every other byte counts as a 1-byte character, so malformed text is still
// walked safely and never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Lx {

// Bytes taken by the character whose first byte is `lead`.
size_t Utf8CharBytes(uint8_t lead);
// Number of characters.
int32_t Utf8Length(std::string_view text);
// Byte offset of character `index`, clamped to 0..size.
size_t Utf8ByteOffset(std::string_view text, int32_t index);
// The first `count` characters.
std::string Utf8Prefix(std::string_view text, int32_t count);
// 1 to 4 bytes; code points above 0x10FFFF and surrogates give "".
std::string Utf8Encode(uint32_t codePoint);

}  // namespace Lx
