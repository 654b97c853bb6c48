// SPDX-License-Identifier: GPL-3.0-or-later
// Base64Decode on any text: bounded output, no read past the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crypto/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Bytes out{0xAA};
  const bool ok = Base64Decode(text, out);
  if (out.size() > size / 4 * 3 + 1) __builtin_trap();
  if (ok && size == 0 && !out.empty()) __builtin_trap();
  return 0;
}
