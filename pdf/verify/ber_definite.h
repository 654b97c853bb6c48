// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// BER with indefinite lengths (X.690 8.1.3.6), as NSS writes CMS, turned into
// definite lengths so that the DER reader can walk it. Elements that hold no
// indefinite length are copied byte for byte, so signed attributes keep the
// exact encoding their signature covers.
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

// The first element of `data` with every indefinite length made definite.
// False for malformed input (an unterminated element, a primitive element
// with an indefinite length, nesting deeper than 64 levels).
bool BerToDefinite(const uint8_t* data, size_t length, Bytes& out);
