// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PEM blocks as printed by the openssl tool.
#include <string>
#include <vector>

#include "base/bytes.h"

// Every "-----BEGIN <label>-----" ... "-----END <label>-----" block, in order.
// Between the markers only base64 alphabet characters and "=" are kept. A
// block is returned only when it decodes and gives at least 64 bytes; other
// blocks are skipped silently. A begin marker without an end marker ends the
// search. Blocks with another label are never matched.
std::vector<Bytes> PemBlocks(const std::string& text, const std::string& label);
