// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way DER is read: a cursor over the elements of one content. It
// reads in order, checks tags, never leaves the span it was made for (an
// element inside another ends where its parent does), and the first failure
// sticks, so a reader checks ok() once at the end. Built on ReadTlv.
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "crypto/der.h"

class DerCursor {
 public:
  DerCursor(const uint8_t* data, size_t length) : data_(data), end_(length) {}
  explicit DerCursor(const Bytes& der) : DerCursor(der.data(), der.size()) {}
  // The elements inside `element`, read from the same buffer.
  DerCursor Inside(const DerTlv& element) const {
    DerCursor inner(data_, static_cast<size_t>(element.end));
    inner.position_ = DerContentOffset(element);
    inner.ok_ = ok_;
    return inner;
  }

  bool ok() const { return ok_; }
  bool AtEnd() const { return position_ >= end_; }
  // The tag of the next element; 0 at the end or after a failure.
  uint8_t PeekTag() const { return ok_ && !AtEnd() ? data_[position_] : 0; }

  // Reads the next element and requires `tag`.
  bool Read(uint8_t tag, DerTlv& out) {
    if (!ok_) return false;
    size_t position = position_;
    if (!ReadTlv(data_, end_, position, out) || out.tag != tag) return ok_ = false;
    position_ = position;
    return true;
  }
  // Reads the next element whatever its tag.
  bool ReadAny(DerTlv& out) {
    if (!ok_) return false;
    size_t position = position_;
    if (!ReadTlv(data_, end_, position, out)) return ok_ = false;
    position_ = position;
    return true;
  }
  // Reads the next element when it has `tag`; false (no failure) otherwise.
  bool ReadOptional(uint8_t tag, DerTlv& out) { return PeekTag() == tag && Read(tag, out); }
  // Reads the next element and skips it when it has `tag`.
  bool SkipOptional(uint8_t tag) {
    DerTlv ignored;
    return ReadOptional(tag, ignored);
  }
  // Content bytes of an element read by this cursor.
  static Bytes Content(const DerTlv& element) {
    return Bytes(element.content, element.content + element.length);
  }
  // Whole encoding (identifier to end) of an element read by this cursor.
  Bytes Whole(const DerTlv& element) const { return Bytes(data_ + element.start, data_ + element.end); }
  bool Fail() { return ok_ = false; }

 private:
  const uint8_t* data_;
  size_t end_;
  size_t position_ = 0;
  bool ok_ = true;
};

// True when the OID element's content is `expected`.
template <size_t N>
bool IsOid(const DerTlv& oid, const uint8_t (&expected)[N]) {
  if (oid.length != N) return false;
  for (size_t i = 0; i < N; ++i) {
    if (oid.content[i] != expected[i]) return false;
  }
  return true;
}
