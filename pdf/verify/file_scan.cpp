// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/verify/file_scan.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Bytes read at once: large enough that a scan costs little more than the
// read itself, small enough to cost little for a small file and to stay far
// below the memory bound.
constexpr uint64_t kChunk = uint64_t{256} << 10;
// A search starts with a small piece and doubles it: what it looks for is
// most often near where it starts (the "startxref" before a revision's end,
// an object's "endobj").
constexpr uint64_t kFirstPiece = uint64_t{4} << 10;

// [offset, offset + length) into `buffer`; false when it cannot be read.
bool ReadInto(const SourceFile& file, uint64_t offset, uint64_t length, std::string& buffer) {
  buffer.resize(static_cast<size_t>(length));
  return file.Read(offset, std::span<uint8_t>(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()));
}

bool Inside(const SourceFile& file, uint64_t from, uint64_t& limit) {
  limit = std::min(limit, file.Size());
  return from <= limit;
}

}  // namespace

bool ViewSourceFile::Read(uint64_t offset, std::span<uint8_t> out) const {
  if (offset > text_.size() || out.size() > text_.size() - offset) return false;
  if (!out.empty()) std::memcpy(out.data(), text_.data() + offset, out.size());
  return true;
}

uint64_t FindForward(const SourceFile& file, uint64_t from, uint64_t limit, std::string_view needle) {
  if (needle.empty() || !Inside(file, from, limit)) return kNotFound;
  const uint64_t n = needle.size();
  std::string buffer;
  // Each piece holds the starts [at, stop) and the needle's length after
  // the last of them.
  uint64_t piece = kFirstPiece;
  for (uint64_t at = from; limit - at >= n; piece = std::min(piece * 2, kChunk)) {
    const uint64_t stop = std::min(limit - n + 1, at + piece);
    if (!ReadInto(file, at, stop - at + n - 1, buffer)) return kNotFound;
    const size_t hit = buffer.find(needle);
    if (hit != std::string::npos) return at + hit;
    at = stop;
  }
  return kNotFound;
}

uint64_t FindBackward(const SourceFile& file, uint64_t from, uint64_t limit, std::string_view needle) {
  if (needle.empty() || !Inside(file, from, limit) || limit - from < needle.size()) return kNotFound;
  const uint64_t n = needle.size();
  std::string buffer;
  uint64_t piece = kFirstPiece;
  for (uint64_t stop = limit - n + 1; stop > from; piece = std::min(piece * 2, kChunk)) {
    const uint64_t at = stop - from > piece ? stop - piece : from;
    if (!ReadInto(file, at, stop - at + n - 1, buffer)) return kNotFound;
    const size_t hit = buffer.rfind(needle);
    if (hit != std::string::npos) return at + hit;
    stop = at;
  }
  return kNotFound;
}

bool SameBytes(const SourceFile& file, uint64_t a, uint64_t b, uint64_t length) {
  if (a == b) return a <= file.Size() && length <= file.Size() - a;
  std::string one, two;
  for (uint64_t done = 0; done < length;) {
    const uint64_t piece = std::min(kChunk, length - done);
    if (!ReadInto(file, a + done, piece, one) || !ReadInto(file, b + done, piece, two) || one != two)
      return false;
    done += piece;
  }
  return true;
}

std::vector<uint64_t> RevisionEnds(const SourceFile& file) {
  static constexpr std::string_view kEof = "%%EOF";
  std::vector<uint64_t> ends;
  const uint64_t size = file.Size();
  const uint64_t n = kEof.size();
  std::string buffer;
  for (uint64_t at = 0; size >= n && size - at >= n;) {
    const uint64_t stop = std::min(size - n + 1, at + kChunk);
    if (!ReadInto(file, at, stop - at + n - 1, buffer)) break;
    // The mark cannot overlap itself, so a search past each hit misses none.
    for (size_t hit = buffer.find(kEof); hit != std::string::npos; hit = buffer.find(kEof, hit + n))
      ends.push_back(at + hit + n);
    at = stop;
  }
  return ends;
}

RevisionCount CountRevisions(const SourceFile& file, uint64_t end) {
  const std::vector<uint64_t> ends = RevisionEnds(file);
  RevisionCount count;
  count.total = static_cast<int>(ends.size());
  count.upTo = static_cast<int>(std::upper_bound(ends.begin(), ends.end(), end) - ends.begin());
  return count;
}

RunningDigest::RunningDigest(HashKind kind) : kind_(kind) {
  switch (kind_) {
    case HashKind::Sha1: Sha1Init(sha1_); break;
    case HashKind::Sha256: Sha256Init(sha256_); break;
    case HashKind::Sha384: Sha384Init(sha512_); break;
    case HashKind::Sha512: Sha512Init(sha512_); break;
    case HashKind::Unknown: break;
  }
}

void RunningDigest::Add(const uint8_t* data, size_t length) {
  switch (kind_) {
    case HashKind::Sha1: Sha1Update(sha1_, data, length); break;
    case HashKind::Sha256: Sha256Update(sha256_, data, length); break;
    case HashKind::Sha384:
    case HashKind::Sha512: Sha512Update(sha512_, data, length); break;
    case HashKind::Unknown: break;
  }
}

bool RunningDigest::Add(const SourceFile& file, uint64_t offset, uint64_t length) {
  if (offset > file.Size() || length > file.Size() - offset) return false;
  std::string buffer;
  for (uint64_t done = 0; done < length;) {
    const uint64_t piece = std::min(kChunk, length - done);
    if (!ReadInto(file, offset + done, piece, buffer)) return false;
    Add(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size());
    done += piece;
  }
  return true;
}

Bytes RunningDigest::Finish() {
  switch (kind_) {
    case HashKind::Sha1: return Sha1Finish(sha1_);
    case HashKind::Sha256: return Sha256Finish(sha256_);
    case HashKind::Sha384:
    case HashKind::Sha512: return Sha512Finish(sha512_);
    case HashKind::Unknown: break;
  }
  return {};
}
