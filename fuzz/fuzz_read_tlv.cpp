// SPDX-License-Identifier: GPL-3.0-or-later
// ReadTlv over any bytes, flat and nested: elements stay inside the buffer.
#include <cstddef>
#include <cstdint>

#include "crypto/der.h"

namespace {

void Walk(const uint8_t* data, size_t size, int depth) {
  size_t pos = 0;
  DerTlv tlv;
  while (ReadTlv(data, size, pos, tlv)) {
    if (tlv.end > size || tlv.start >= tlv.end || tlv.content < data ||
        tlv.content + tlv.length != data + tlv.end || pos != tlv.end) {
      __builtin_trap();
    }
    if ((tlv.tag & 0x20) && depth < 8) Walk(tlv.content, static_cast<size_t>(tlv.length), depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Walk(data, size, 0);
  return 0;
}
