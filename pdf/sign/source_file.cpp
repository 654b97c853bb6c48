// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/files.h"

namespace {

// Small reads (an object header, a dictionary) are served from blocks of this
// size; a handful of them covers the tail and the objects near each other.
constexpr size_t kBlockSize = 64u << 10;
// Sixteen blocks of 64 KiB make a cache of 1 MiB, held inside each DescriptorFile.
constexpr size_t kBlockCount = 16;

// Owns the descriptor and closes it on destruction, so copying is disabled. The size and times
// come from the fstat made at opening; Read measures ranges against that size, and Unchanged
// compares the times with a fresh fstat. The mutex guards the block cache, which const reads
// modify.
class DescriptorFile final : public SourceFile {
 public:
  DescriptorFile(int fd, const struct stat& opened)
      : fd_(fd), size_(static_cast<uint64_t>(opened.st_size)), opened_(opened) {}
  DescriptorFile(const DescriptorFile&) = delete;
  DescriptorFile& operator=(const DescriptorFile&) = delete;
  ~DescriptorFile() override { ::close(fd_); }

  uint64_t Size() const override { return size_; }
  int Descriptor() const override { return fd_; }

  bool Unchanged() const override {
    struct stat now {};
    // A file that can no longer be examined counts as changed.
    if (::fstat(fd_, &now) != 0) return false;
    const auto same = [](const timespec& a, const timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return now.st_size == opened_.st_size && same(now.st_mtim, opened_.st_mtim) &&
           same(now.st_ctim, opened_.st_ctim);
  }

  bool Read(uint64_t offset, std::span<uint8_t> out) const override {
    // Written as a subtraction so that a huge offset or length cannot wrap around and pass the
    // check.
    if (offset > size_ || out.size() > size_ - offset) return false;
    // A read larger than one block skips the cache and the lock; pread uses no shared file
    // position, so such reads do not disturb each other.
    if (out.size() > kBlockSize) return PreadAll(fd_, out.data(), out.size(), offset);
    std::lock_guard<std::mutex> lock(mutex_);
    size_t done = 0;
    // A range may cross a block border: 10 bytes at 65530 take 6 from block 0 and 4 from the start
    // of block 1.
    while (done < out.size()) {
      const uint64_t at = offset + done;
      const Block* block = Fetch(at / kBlockSize);
      if (block == nullptr) return false;
      const size_t within = static_cast<size_t>(at % kBlockSize);
      const size_t piece = std::min(out.size() - done, block->length - within);
      if (piece == 0 || within >= block->length) return false;
      std::memcpy(out.data() + done, block->data.data() + within, piece);
      done += piece;
    }
    return true;
  }

 private:
  struct Block {
    uint64_t number = UINT64_MAX;
    size_t length = 0;
    uint64_t used = 0;  // last use, for eviction
    std::array<uint8_t, kBlockSize> data{};
  };

  // Returns the cached block or loads it over the least recently used one. The caller must hold
  // the mutex and finish copying before the next Fetch, which may overwrite the block returned.
  const Block* Fetch(uint64_t number) const {
    Block* victim = &blocks_[0];
    for (Block& block : blocks_) {
      if (block.number == number) {
        block.used = ++clock_;
        return &block;
      }
      // Blocks not yet filled have `used` 0 and the clock hands out values from 1, so empty blocks
      // are taken before a filled one is evicted.
      if (block.used < victim->used) victim = &block;
    }
    const uint64_t start = number * kBlockSize;
    // The last block is cut at the file's size: with 100000 bytes, block 1 starts at 65536 and
    // holds 34464.
    const size_t length = static_cast<size_t>(std::min<uint64_t>(kBlockSize, size_ - start));
    // Unmarked before the read, since a failing read may leave part of the old data overwritten;
    // the block must not be found under its old number then.
    victim->number = UINT64_MAX;
    if (!PreadAll(fd_, victim->data.data(), length, start)) return nullptr;
    victim->number = number;
    victim->length = length;
    victim->used = ++clock_;
    return victim;
  }

  int fd_;
  uint64_t size_;
  struct stat opened_;
  mutable std::mutex mutex_;
  mutable std::array<Block, kBlockCount> blocks_{};
  mutable uint64_t clock_ = 0;
};

class MemoryFile final : public SourceFile {
 public:
  explicit MemoryFile(Bytes bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool Read(uint64_t offset, std::span<uint8_t> out) const override {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return true;
  }

 private:
  Bytes bytes_;
};

// The file from `shift` on: what a reader counts offsets from when bytes
// come before the header.
class ShiftedFile final : public SourceFile {
 public:
  ShiftedFile(std::shared_ptr<const SourceFile> whole, uint64_t shift)
      : whole_(std::move(whole)), shift_(shift) {}
  // Relies on shift_ being no larger than the whole file, which ShiftedSourceFile checks before
  // building this object.
  uint64_t Size() const override { return whole_->Size() - shift_; }
  bool Read(uint64_t offset, std::span<uint8_t> out) const override {
    // Testing the offset first keeps offset + shift_ within the whole file, so the sum cannot
    // overflow; the length is left to the whole file's own check.
    return offset <= Size() && whole_->Read(offset + shift_, out);
  }
  bool Unchanged() const override { return whole_->Unchanged(); }

 private:
  std::shared_ptr<const SourceFile> whole_;
  uint64_t shift_;
};

}  // namespace

bool PreadAll(int fd, uint8_t* data, size_t length, uint64_t offset) {
  while (length > 0) {
    const ssize_t got = ::pread(fd, data, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the end of the file came before `length` bytes were read; the bytes already
    // stored stay in `data`.
    if (got <= 0) return false;
    data += got;
    length -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

std::shared_ptr<const SourceFile> OpenSourceFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  // Only a regular file has a size and offsets that pread can rely on. Here the new object takes
  // over the descriptor; in the other case it is closed and the path is read again from the start.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    return std::make_shared<DescriptorFile>(fd, info);
  }
  ::close(fd);
  Bytes bytes;
  if (!ReadWholeFile(path, bytes)) return nullptr;
  return MemorySourceFile(std::move(bytes));
}

std::shared_ptr<const SourceFile> MemorySourceFile(Bytes bytes) {
  return std::make_shared<MemoryFile>(std::move(bytes));
}

std::shared_ptr<const SourceFile> ShiftedSourceFile(std::shared_ptr<const SourceFile> whole, uint64_t shift) {
  // A null file or a shift past the end also gives `whole` back as it came.
  if (shift == 0 || !whole || shift > whole->Size()) return whole;
  return std::make_shared<ShiftedFile>(std::move(whole), shift);
}

std::string ReadSourceText(const SourceFile& file, uint64_t offset, size_t length) {
  const uint64_t size = file.Size();
  if (offset >= size) return {};
  // The text is cut to what remains: 100 bytes asked for at offset 950 of a 1000-byte file give
  // 50.
  std::string text(static_cast<size_t>(std::min<uint64_t>(length, size - offset)), '\0');
  if (!file.Read(offset, std::span<uint8_t>(reinterpret_cast<uint8_t*>(text.data()), text.size()))) return {};
  return text;
}
