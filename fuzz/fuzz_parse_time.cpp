// SPDX-License-Identifier: GPL-3.0-or-later
// ParseTime on any element: the first input byte is the tag, the rest the text.
#include <cstddef>
#include <cstdint>

#include "crypto/der.h"
#include "crypto/x509.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  DerTlv tlv;
  tlv.tag = (data[0] & 1) ? 23 : 24;  // mostly the two time tags
  if (data[0] == 0xFF) tlv.tag = 0x04;
  tlv.content = data + 1;
  tlv.length = size - 1;
  tlv.start = 0;
  tlv.end = size;
  (void)ParseTime(tlv);
  return 0;
}
