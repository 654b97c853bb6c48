// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/secret_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/wipe.h"

bool ReadSecretLine(const std::string& source, std::FILE* in, std::string& secret, SecretLineFailure& failure,
                    int& openErrno) {
  secret.clear();
  failure = SecretLineFailure::None;
  openErrno = 0;
  const bool fromStdin = source == "-";
  // A FIFO or a device would block or never end; O_NONBLOCK keeps the open
  // itself from waiting for a writer.
  int fd = fromStdin ? fileno(in) : open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    openErrno = errno;
    failure = SecretLineFailure::CannotOpen;
    return false;
  }
  struct stat info {};
  if (!fromStdin && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    close(fd);
    failure = SecretLineFailure::NotRegularFile;
    return false;
  }
  if (!fromStdin) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  bool failed = false;
  char c = 0;
  while (secret.size() <= kMaxSecretLineBytes) {
    const ssize_t got = fromStdin ? static_cast<ssize_t>(std::fread(&c, 1, 1, in)) : read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0 || (fromStdin && std::ferror(in) != 0);
      break;
    }
    if (c == '\n') break;
    secret.push_back(c);
  }
  c = 0;
  if (!fromStdin) close(fd);
  if (!secret.empty() && secret.back() == '\r') secret.pop_back();
  if (secret.size() > kMaxSecretLineBytes || failed) {
    Wipe(secret);
    failure = failed ? SecretLineFailure::CannotRead : SecretLineFailure::TooLong;
    return false;
  }
  return true;
}
