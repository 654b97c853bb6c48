// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Upper-case hexadecimal text <-> bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/bytes.h"

// Two characters per byte from "0123456789ABCDEF", high nibble first, no
// separators. `data` is not read when `length` is 0.
std::string HexEncode(const uint8_t* data, size_t length);
std::string HexEncode(const Bytes& data);

// Accepts digits in either case. A space, ':' or '_' is skipped wherever it
// stands (also between the two digits of one byte). Any other character (tab,
// line break, the 'x' of "0x" ...) rejects the whole text: the result is empty.
// A lone trailing digit is dropped without error. Never throws.
Bytes HexDecode(const std::string& text);
