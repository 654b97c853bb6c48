// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Standard base64 (RFC 4648 section 4, "=" padding) decoding.
#include <string>

#include "base/bytes.h"

// Spaces, tabs, CR and LF are ignored; any other character outside the
// alphabet fails. Empty (or whitespace-only) text: `out` is cleared, true.
// A length (without whitespace) that is not a multiple of 4 fails and leaves
// `out` untouched. "=" is accepted only at the third or fourth position of the
// last group, and nothing but "=" may follow it in that group. On any other
// failure `out` holds the bytes of the groups decoded before the faulty one.
bool Base64Decode(const std::string& text, Bytes& out);
