// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The currency of file contents, DER, digests, signatures and APDUs.
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;
