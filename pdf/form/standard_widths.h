// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Advance widths of the standard fonts a form's /DA may name without widths
// of its own (ISO 32000-1 9.6.2.2), for the codes 32 to 255 of
// WinAnsiEncoding, in 1/1000 of the font size: Helvetica and Times (their
// metric-compatible URW shapes give the same numbers); Courier is 600
// throughout. Codes WinAnsi leaves unused are 0.
#include <array>
#include <cstdint>
#include <string_view>

enum class StandardFamily { Helvetica, Times, Courier };

// The family whose widths stand for a font of that /BaseFont: Times and
// Courier by name, Helvetica (and Arial, and any other sans) otherwise.
StandardFamily StandardFamilyOf(std::string_view baseFont);
double StandardWidth(StandardFamily family, uint8_t code);
