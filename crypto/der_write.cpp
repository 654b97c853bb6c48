// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/der_write.h"

// Appends DER elements to the end of a caller's buffer as tag, shortest length form and content,
// so 200 content bytes under tag 0x30 start with 30 81 C8.
void DerAppendLength(Bytes& out, uint64_t length) {
  if (length < 0x80) {
    out.push_back(static_cast<uint8_t>(length));
  } else if (length <= 0xFF) {
    out.push_back(0x81);
    out.push_back(static_cast<uint8_t>(length));
  } else if (length <= 0xFFFF) {
    out.push_back(0x82);
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length));
  } else {
    out.push_back(0x83);
    out.push_back(static_cast<uint8_t>(length >> 16));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length));
  }
}

void DerAppendTlv(Bytes& out, uint8_t tag, const uint8_t* content, size_t length) {
  out.push_back(tag);
  DerAppendLength(out, length);
  // Empty content may come with a null pointer, so it is skipped before any pointer arithmetic.
  if (length > 0) out.insert(out.end(), content, content + length);
}

void DerAppendTlv(Bytes& out, uint8_t tag, const Bytes& content) {
  DerAppendTlv(out, tag, content.data(), content.size());
}
