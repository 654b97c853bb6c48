// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Indirect objects read at a known offset of the source: the header
// "N G obj", the value, and for a stream the place and bytes of its data.
// Only what is asked for is read; a dictionary is read in a window that grows
// until the value closes, up to a fixed bound.
#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "pdf/sign/source_file.h"

struct IndirectObject {
  int64_t number = 0;
  int64_t generation = 0;
  uint64_t offset = 0;  // of the header's first digit
  std::string value;    // the value's text: "<<...>>", "[...]", a number, ...
  bool isStream = false;
  uint64_t dataOffset = 0;  // of the stream's first data byte
};

enum class ObjectRead {
  Ok,
  NoHeader,    // no "N G obj" at the offset
  Unreadable,  // the value does not end within the file or the bound
};

// A value longer than this is not read (a dictionary, never stream data).
inline constexpr size_t kMaxObjectText = size_t{16} << 20;

// The object whose header starts at `offset`; white space before the header
// is passed over (writers whose offsets land a byte early).
ObjectRead ReadIndirectObject(const SourceFile& file, uint64_t offset, IndirectObject& out);

// The stream's raw data. `length` is its /Length, or -1 when that is not a
// usable number; the data is then found by its "endstream" keyword, and so is
// it when the /Length is a few bytes off (a known habit of some writers).
bool ReadStreamData(const SourceFile& file, const IndirectObject& object, int64_t length, Bytes& raw);
