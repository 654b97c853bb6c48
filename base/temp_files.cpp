// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary names live in one private directory per process: predictable
// names directly in a world-writable directory would let another local user
// plant a link there and receive a password or key we write.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "base/decimal.h"
#include "base/signal_cleanup.h"
#include "base/temp_files.h"

namespace {

// Process-wide, used from the UI thread only; the first name carries 1.
int64_t g_tempCounter = 0;

std::string g_privateDir;
pid_t g_privateDirOwner = 0;

void RemovePrivateDir() {
  // A forked child that exits normally must not delete its parent's files.
  if (g_privateDir.empty() || getpid() != g_privateDirOwner) return;
  std::error_code ignored;
  std::filesystem::remove_all(g_privateDir, ignored);
}

std::string CreatePrivateDir() {
  std::string pattern = TempBaseDirectory() + "/sellora-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) return {};  // mkdtemp creates it with mode 0700
  return std::string(buffer.data());
}

bool WriteAll(int fd, const uint8_t* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string TempBaseDirectory() {
  for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/tmp";
}

std::string PrivateTempDirectory() {
  if (g_privateDir.empty()) {
    g_privateDir = CreatePrivateDir();
    if (!g_privateDir.empty()) {
      g_privateDirOwner = getpid();
      std::atexit(RemovePrivateDir);
      // A stop by SIGINT, SIGTERM or SIGHUP takes the folder along too.
      InstallSignalCleanup();
      SetSignalCleanupFolder(g_privateDir);
    }
  }
  return g_privateDir;
}

std::string TempPath(const std::string& suffix) {
  std::string dir = PrivateTempDirectory();
  if (dir.empty()) return {};
  ++g_tempCounter;
  return dir + "/lxcert_" + Decimal(g_tempCounter) + "_" + Decimal(getpid()) + suffix;
}

bool WriteSecretFile(const std::string& path, const uint8_t* data, size_t length) {
  if (path.empty()) return false;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, length);
  if (close(fd) != 0) ok = false;
  if (!ok) unlink(path.c_str());
  return ok;
}

bool WriteSecretFile(const std::string& path, const std::string& text) {
  return WriteSecretFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool WriteSecretFile(const std::string& path, const std::vector<uint8_t>& data) {
  return WriteSecretFile(path, data.data(), data.size());
}
