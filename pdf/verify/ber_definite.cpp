// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/verify/ber_definite.h"

#include <cstring>

#include "pdf/sign/cms.h"

namespace {

// Copies one BER element, replacing indefinite lengths with definite ones. BerToDefinite starts
// Element at offset 0, and Element recurses through constructed values, gathering the rewritten
// children in a local buffer because their total size must be known before the parent's length is
// written. ReadHeader checks each header against the enclosing end before any content is read.
constexpr int kMaxDepth = 64;
constexpr uint8_t kConstructed = 0x20;
constexpr uint8_t kIndefinite = 0x80;

struct Header {
  size_t identifierEnd = 0;  // just after the identifier octets
  size_t contentStart = 0;
  bool indefinite = false;
  uint64_t length = 0;  // content length when definite
};

// Identifier and length octets at `pos` (limits as in ReadTlv).
bool ReadHeader(const uint8_t* data, size_t end, size_t pos, Header& out) {
  if (pos >= end) return false;
  size_t at = pos + 1;
  if ((data[pos] & 0x1F) == 0x1F) {
    int more = 0;
    while (at < end && (data[at] & 0x80) != 0) {
      if (++more > 4) return false;
      ++at;
    }
    if (at >= end) return false;
    ++at;
  }
  out.identifierEnd = at;
  if (at >= end) return false;
  const uint8_t first = data[at++];
  out.indefinite = first == kIndefinite;
  out.length = 0;
  if (first > kIndefinite) {
    const int count = first & 0x7F;
    // At most four length octets, so the value fits in 32 bits: 82 01 00 gives 256.
    if (count > 4 || at + static_cast<size_t>(count) > end) return false;
    for (int i = 0; i < count; ++i) out.length = (out.length << 8) | data[at++];
  } else if (first < kIndefinite) {
    out.length = first;
  }
  out.contentStart = at;
  return out.indefinite || out.length <= end - at;
}

// Rewrites one element starting at `pos`; `next` receives where it ended.
bool Element(const uint8_t* data, size_t end, size_t pos, int depth, Bytes& out, size_t& next) {
  Header header;
  if (depth > kMaxDepth || !ReadHeader(data, end, pos, header)) return false;
  const bool constructed = (data[pos] & kConstructed) != 0;
  if (!constructed) {
    if (header.indefinite) return false;
    next = header.contentStart + static_cast<size_t>(header.length);
    out.insert(out.end(), data + pos, data + next);
    return true;
  }
  Bytes content;
  size_t at = header.contentStart;
  if (header.indefinite) {
    for (;;) {
      if (at + 2 > end) return false;
      // Tested before recursing, since 00 00 would otherwise parse as an empty primitive element.
      if (data[at] == 0 && data[at + 1] == 0) break;  // end-of-contents octets
      if (!Element(data, end, at, depth + 1, content, at)) return false;
    }
    next = at + 2;
  } else {
    const size_t stop = header.contentStart + static_cast<size_t>(header.length);
    while (at < stop) {
      // Passing stop as the end keeps a child from running past its parent.
      if (!Element(data, stop, at, depth + 1, content, at)) return false;
    }
    next = stop;
    // Unchanged content keeps its original header, even a longer length form such as 81 05, so the
    // element stays byte-identical.
    if (content.size() == header.length &&
        (content.empty() || std::memcmp(content.data(), data + header.contentStart, content.size()) == 0)) {
      out.insert(out.end(), data + pos, data + next);
      return true;
    }
  }
  // 30 80 02 01 05 00 00 becomes 30 03 02 01 05.
  out.insert(out.end(), data + pos, data + header.identifierEnd);
  DerAppendLength(out, content.size());
  out.insert(out.end(), content.begin(), content.end());
  return true;
}

}  // namespace

// Bytes after the first element are ignored; on failure out is left empty.
bool BerToDefinite(const uint8_t* data, size_t length, Bytes& out) {
  out.clear();
  size_t next = 0;
  return data != nullptr && Element(data, length, 0, 0, out, next);
}
