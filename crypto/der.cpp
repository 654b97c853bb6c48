// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/der.h"

namespace {

// X.690 8.1.2.4: low five bits all 1 announce a high tag number.
constexpr uint8_t kHighTagNumber = 0x1F;
constexpr uint8_t kMoreBit = 0x80;
// Our limits: identifiers of at most six bytes, lengths of at most four bytes.
constexpr int kMaxTagContinuation = 4;
constexpr size_t kMaxLengthBytes = 4;
// X.690 8.1.3.6: the indefinite form, never valid in DER.
constexpr uint8_t kIndefiniteLength = 0x80;

bool SkipHighTag(const uint8_t* buffer, size_t length, size_t& p) {
  for (int continued = 0;; ++continued) {
    if (p >= length || continued > kMaxTagContinuation) return false;
    if ((buffer[p++] & kMoreBit) == 0) return true;
  }
}

bool ReadLength(const uint8_t* buffer, size_t length, size_t& p, uint64_t& value) {
  if (p >= length) return false;
  uint8_t first = buffer[p++];
  if (first == kIndefiniteLength) return false;
  if (first < kMoreBit) {
    value = first;
    return true;
  }
  size_t count = first & 0x7F;
  if (count > kMaxLengthBytes || length - p < count) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) value = (value << 8) | buffer[p++];
  return true;
}

}  // namespace

bool ReadTlv(const uint8_t* buffer, size_t length, size_t& position, DerTlv& out) {
  if (buffer == nullptr || position >= length) return false;
  size_t p = position;
  const uint8_t tag = buffer[p++];
  if ((tag & kHighTagNumber) == kHighTagNumber && !SkipHighTag(buffer, length, p)) return false;
  uint64_t contentLength = 0;
  if (!ReadLength(buffer, length, p, contentLength)) return false;
  if (contentLength > length - p) return false;
  out.tag = tag;
  out.content = buffer + p;
  out.length = contentLength;
  out.start = position;
  out.end = p + contentLength;
  position = static_cast<size_t>(out.end);
  return true;
}
