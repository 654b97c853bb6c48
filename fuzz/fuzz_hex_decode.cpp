// SPDX-License-Identifier: GPL-3.0-or-later
// HexDecode on any text: never reads past it; what it accepts round-trips.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crypto/hex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Bytes bytes = HexDecode(text);
  if (bytes.size() > size / 2) __builtin_trap();
  if (HexDecode(HexEncode(bytes)) != bytes) __builtin_trap();
  return 0;
}
