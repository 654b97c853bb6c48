// SPDX-License-Identifier: GPL-3.0-or-later
// PemBlocks on any text: every block it returns is long enough.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crypto/pem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const Bytes& block : PemBlocks(text, "CERTIFICATE")) {
    if (block.size() < 64 || block.size() > size) __builtin_trap();
  }
  return 0;
}
