// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A source file read in bounded pieces: searches for keywords, comparisons of
// two ranges and digests of ranges, so that a large file is never held whole.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "crypto/digest.h"
#include "crypto/sha256.h"
#include "crypto/sha512.h"
#include "pdf/sign/source_file.h"

inline constexpr uint64_t kNotFound = UINT64_MAX;

// Bytes the caller holds, read in place; they must outlive the object.
class ViewSourceFile final : public SourceFile {
 public:
  explicit ViewSourceFile(std::string_view text) : text_(text) {}
  uint64_t Size() const override { return text_.size(); }
  bool Read(uint64_t offset, std::span<uint8_t> out) const override;

 private:
  std::string_view text_;
};

// The first start of `needle` lying wholly in [from, limit), or kNotFound.
uint64_t FindForward(const SourceFile& file, uint64_t from, uint64_t limit, std::string_view needle);
// The last such start, or kNotFound.
uint64_t FindBackward(const SourceFile& file, uint64_t from, uint64_t limit, std::string_view needle);

// Whether [a, a + length) and [b, b + length) hold the same bytes.
bool SameBytes(const SourceFile& file, uint64_t a, uint64_t b, uint64_t length);

// "%%EOF" marks whose end is at or before `end`, and in the whole file.
struct RevisionCount {
  int upTo = 0;
  int total = 0;
};
RevisionCount CountRevisions(const SourceFile& file, uint64_t end);
// Where each "%%EOF" mark ends, in file order: one pass over the file.
std::vector<uint64_t> RevisionEnds(const SourceFile& file);

// A digest fed piece by piece; copying it keeps the state reached (a shared
// prefix hashed once serves several ranges).
class RunningDigest {
 public:
  explicit RunningDigest(HashKind kind);
  // Adds [offset, offset + length) of the file; false when it cannot be read.
  bool Add(const SourceFile& file, uint64_t offset, uint64_t length);
  void Add(const uint8_t* data, size_t length);
  // The digest; empty for an unknown hash.
  Bytes Finish();

 private:
  HashKind kind_;
  Sha1Context sha1_{};
  Sha256Context sha256_{};
  Sha512Context sha512_{};
};
