// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "base/decimal.h"
#include "base/files.h"
#include "base/signal_cleanup.h"
#include "pdf/sign/texts.h"

// Writes an output file that stays without its final name until Commit publishes it by a hard
// link. Open has to succeed first; the caller then writes through fd(), and Commit tries the
// candidates in order. While temp_ is empty the file has no name and is linked through its
// descriptor; otherwise temp_ is linked and the destructor removes that extra name.
mode_t CopyPermissions(mode_t sourceMode) { return sourceMode & 0666; }

OutputFile::OutputFile(std::vector<std::string> candidates) : candidates_(std::move(candidates)) {}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  // This also runs after a successful Commit: the output is a second link to the same file, so it
  // survives the unlink. Unregistering comes last, so a signal before it still finds the path.
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    UnregisterSignalCleanupPath(temp_);
  }
}

bool OutputFile::Open(mode_t mode, std::string& error) {
  // This is only an early answer: a name free now may be taken before Commit, where the link
  // decides.
  bool anyFree = false;
  for (const std::string& name : candidates_) {
    if (!name.empty() && !PathIsTaken(name)) {
      anyFree = true;
      break;
    }
  }
  if (!anyFree) {
    error = candidates_.size() == 1 ? sign_text::AlreadyExists(candidates_.front()) : sign_text::kNoFreeName;
    return false;
  }
  // A hard link cannot cross file systems, so the file is created beside its output.
  const std::string folder = FolderOf(candidates_.front());
  if (OpenUnnamed(folder, mode) || OpenNamed(folder, mode)) return true;
  error = sign_text::CannotWrite(candidates_.front());
  return false;
}

bool OutputFile::OpenUnnamed(const std::string& folder, mode_t mode) {
  // O_EXCL is absent because, combined with O_TMPFILE, it would forbid linking the file later.
  fd_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  return fd_ >= 0;
}

// For file systems without O_TMPFILE: a fresh name beside the output, created
// exclusively and never through a link, removed on a signal.
bool OutputFile::OpenNamed(const std::string& folder, mode_t mode) {
  InstallSignalCleanup();
  static std::atomic<uint64_t> counter{0};
  const std::string prefix = folder + "/.sellora-" + Decimal(static_cast<uint64_t>(getpid())) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = prefix + Decimal(++counter) + ".tmp";
    // Registered before the file exists, so a signal right after creation already finds the path.
    RegisterSignalCleanupPath(candidate);
    fd_ = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ >= 0) {
      temp_ = std::move(candidate);
      return true;
    }
    UnregisterSignalCleanupPath(candidate);
    if (errno != EEXIST) return false;
  }
  return false;
}

bool OutputFile::LinkAs(const std::string& name) {
  if (!temp_.empty()) return link(temp_.c_str(), name.c_str()) == 0;
  // Linking an unnamed file by its descriptor needs no privilege through
  // /proc; AT_EMPTY_PATH is the way where /proc is not mounted.
  const std::string self = "/proc/self/fd/" + Decimal(static_cast<uint64_t>(fd_));
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  // EEXIST is left in errno for Commit, which then moves on to the next candidate.
  if (errno == EEXIST) return false;
  return linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

bool OutputFile::Commit(std::string& path, std::string& error) {
  if (fd_ < 0) return false;
  for (const std::string& name : candidates_) {
    if (name.empty()) continue;
    if (LinkAs(name)) {
      path = name;
      close(std::exchange(fd_, -1));
      return true;
    }
    if (errno != EEXIST) {
      error = sign_text::CannotWrite(name);
      return false;
    }
  }
  error = candidates_.size() == 1 ? sign_text::AlreadyExists(candidates_.front()) : sign_text::kNoFreeName;
  return false;
}
