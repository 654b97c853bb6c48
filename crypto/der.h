// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading one DER/BER element (X.690 identifier and length octets).
#include <cstddef>
#include <cstdint>

// One element as read from a buffer; `content` points into that buffer.
struct DerTlv {
  uint8_t tag = 0;  // first identifier byte as it stands
  const uint8_t* content = nullptr;
  uint64_t length = 0;  // content bytes
  uint64_t start = 0;   // offset of the identifier byte
  uint64_t end = 0;     // offset just after the content
};

// Reads the element at `position` of `buffer[0, length)`. On success fills
// `out`, moves `position` to the element's end and returns true. Rejects a null
// buffer, a position at or past the end, high tag numbers with more than four
// continuation bytes, the indefinite length 0x80, more than four length bytes,
// and any element reaching past the buffer. Non-minimal lengths are accepted.
// Never reads outside the buffer.
bool ReadTlv(const uint8_t* buffer, size_t length, size_t& position, DerTlv& out);

// Offset of the first content byte in the buffer the element was read from.
inline size_t DerContentOffset(const DerTlv& element) {
  return static_cast<size_t>(element.end - element.length);
}

// Identifier bytes of the universal and context tags our DER code reads and
// writes (X.690 8.1.2).
namespace der {
constexpr uint8_t kBoolean = 0x01;
constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kBitString = 0x03;
constexpr uint8_t kOctetString = 0x04;
constexpr uint8_t kNull = 0x05;
constexpr uint8_t kOid = 0x06;
constexpr uint8_t kUtf8String = 0x0C;
constexpr uint8_t kUtcTime = 0x17;
constexpr uint8_t kGeneralizedTime = 0x18;
constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kSet = 0x31;
constexpr uint8_t kContext0 = 0xA0;  // [0] constructed
constexpr uint8_t kContext1 = 0xA1;  // [1] constructed
}  // namespace der
