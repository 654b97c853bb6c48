// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/verify/signed_version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// One buffer's worth per read, 1 MiB, so memory use stays the same however long the document is.
constexpr size_t kChunk = size_t{1} << 20;

bool WriteAll(int fd, const uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t put = ::write(fd, data, length);
    if (put < 0 && errno == EINTR) continue;
    // A count of 0 is taken as failure too, since retrying it could loop forever.
    if (put <= 0) return false;
    data += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

bool Copy(int in, int out, uint64_t end) {
  std::vector<uint8_t> buffer(kChunk);
  for (uint64_t done = 0; done < end;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, end - done));
    const ssize_t got = ::pread(in, buffer.data(), want, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // pread returning 0 means the file ended before `end`, so a document that shrinks during the
    // copy fails here.
    if (got <= 0 || !WriteAll(out, buffer.data(), static_cast<size_t>(got))) return false;
    done += static_cast<uint64_t>(got);
  }
  return true;
}

}  // namespace

bool WriteSignedVersion(const std::string& document, uint64_t end, const std::string& output) {
  const int in = ::open(document.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info {};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) < end) {
    ::close(in);
    return false;
  }
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  // The copy stays private (0600) until its bytes are in place. Set-user-ID and set-group-ID are
  // dropped: 04755 gives 0755.
  bool ok = Copy(in, out, end) && ::fchmod(out, info.st_mode & 07777 & ~mode_t{06000}) == 0;
  struct stat after {};
  // A document rewritten meanwhile would give a mixture of two files.
  ok = ok && ::fstat(in, &after) == 0 && after.st_mtim.tv_sec == info.st_mtim.tv_sec &&
       after.st_mtim.tv_nsec == info.st_mtim.tv_nsec && after.st_size == info.st_size;
  // close can report a late write error, and it stands first so that it runs even when `ok` is
  // already false.
  ok = ::close(out) == 0 && ok;
  ::close(in);
  // O_EXCL made this file here, so the unlink removes no earlier file of that name.
  if (!ok) ::unlink(output.c_str());
  return ok;
}
