// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Spanish texts for PC/SC result codes.
#include <cstdint>
#include <string>

// Plain mapping of the service and reader codes; "Error PC/SC 0x%08lX" else.
std::string PcscErrorText(int32_t code);
// What a user can do about a failed card operation; falls back to
// PcscErrorText.
std::string CardErrorText(int32_t code);
// Eight upper-case hexadecimal digits of the code's 32 bits.
std::string Hex32(int32_t code);
