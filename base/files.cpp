// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Bytes read per read() call; large reads keep a gigabyte file fast.
constexpr size_t kReadChunk = 64u << 20;
// Read size past the expected end of a file (and for pipes).
constexpr size_t kSpillChunk = 64u << 10;

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExecutableDirectory() {
  constexpr size_t kLinkBuffer = 4096;
  char buffer[kLinkBuffer];
  ssize_t n = readlink("/proc/self/exe", buffer, kLinkBuffer - 1);
  std::string program = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  return FolderOf(program);
}

bool PathIsTaken(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool ReadWholeFile(const std::string& path, Bytes& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A regular file is read straight into a buffer of its size; anything past
  // that (a file that grew, a pipe) is appended in small steps.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) out.resize(static_cast<size_t>(info.st_size));
  size_t filled = 0;
  bool ok = true;
  while (ok) {
    uint8_t spill[kSpillChunk];
    const bool intoBuffer = filled < out.size();
    uint8_t* target = intoBuffer ? out.data() + filled : spill;
    const size_t want = intoBuffer ? std::min(out.size() - filled, kReadChunk) : sizeof spill;
    const ssize_t got = ::read(fd, target, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    if (!intoBuffer) out.insert(out.end(), spill, spill + got);
    filled += static_cast<size_t>(got);
  }
  ::close(fd);
  out.resize(ok ? filled : 0);
  return ok;
}
