// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Random access to the bytes of a source PDF. The reader asks only for what it
// resolves (the tail, the cross-reference sections, the objects it reads), so
// a large file is never held whole; the signing pipeline copies and hashes the
// source through the same interface in chunks.
//
// A file's size is taken once, when it is opened: reads past that size fail
// even if the file grows meanwhile.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/bytes.h"

class SourceFile {
 public:
  virtual ~SourceFile() = default;
  virtual uint64_t Size() const = 0;
  // Fills all of `out` from `offset`. False when the range passes Size() or
  // the read fails; `out` is then unspecified.
  virtual bool Read(uint64_t offset, std::span<uint8_t> out) const = 0;
  // False when the file behind it was written, truncated or touched since it
  // was opened (its size, modification or change time differs). A file put
  // in its place by rename shows too: the replaced one loses its name, which
  // changes its change time. Bytes held in memory never change.
  virtual bool Unchanged() const { return true; }
  // The open file read with pread, for copying by the kernel; -1 for bytes in
  // memory. Owned by this object.
  virtual int Descriptor() const { return -1; }
};

// A regular file read with pread (through a small cache of blocks); anything
// else that opens (a pipe, /proc) is read into memory once. Null when the
// path cannot be opened or read.
std::shared_ptr<const SourceFile> OpenSourceFile(const std::string& path);
// Bytes already in memory, taken over.
std::shared_ptr<const SourceFile> MemorySourceFile(Bytes bytes);

// The part of `whole` from `shift` on, as a file of its own (offsets count
// from `shift`); `whole` itself for a shift of 0.
std::shared_ptr<const SourceFile> ShiftedSourceFile(std::shared_ptr<const SourceFile> whole, uint64_t shift);

// Reads exactly `length` bytes at `offset` of an open descriptor, retrying
// short reads and EINTR. False at the end of the file or on an error.
bool PreadAll(int fd, uint8_t* data, size_t length, uint64_t offset);

// Up to `length` bytes from `offset`, clipped at the end of the file; empty
// when `offset` is at or past the end or the read fails.
std::string ReadSourceText(const SourceFile& file, uint64_t offset, size_t length);
