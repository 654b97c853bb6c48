// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing DER elements (X.690 8.1 with the DER restrictions of 10.1).
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

// DER definite length (X.690 8.1.3.5), shortest of 1..4 octets. Lengths of
// 2^24 and more cannot be written; nothing built here comes near.
void DerAppendLength(Bytes& out, uint64_t length);
void DerAppendTlv(Bytes& out, uint8_t tag, const Bytes& content);
void DerAppendTlv(Bytes& out, uint8_t tag, const uint8_t* content, size_t length);
