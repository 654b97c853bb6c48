// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/view/shell_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

extern char** environ;

namespace {

constexpr std::string_view kStartupIdPrefix = "DESKTOP_STARTUP_ID=";
constexpr const char* kShell = "/bin/sh";

// Closes a descriptor when the scope ends.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

void ReadAll(int fd, std::string& output) {
  std::array<char, 4096> chunk;
  while (true) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got > 0) {
      output.append(chunk.data(), static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return;
    }
  }
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

std::shared_ptr<const CEnvironment> CEnvironment::Current() {
  auto copy = std::make_shared<CEnvironment>();
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::string_view(*entry).substr(0, kStartupIdPrefix.size()) == kStartupIdPrefix) continue;
    copy->strings_.emplace_back(*entry);
  }
  for (std::string& text : copy->strings_) copy->pointers_.push_back(text.data());
  copy->pointers_.push_back(nullptr);
  return copy;
}

int RunShellCommand(const std::string& command, const CEnvironment* environment, std::string* output) {
  int pipeFds[2] = {-1, -1};
  if (output != nullptr && pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  FdCloser readEnd(pipeFds[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on standard output stays open across exec; both pipe ends close.
  if (output != nullptr) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  std::string shellCommand = command;
  char shName[] = "sh";
  char dashC[] = "-c";
  char* argv[] = {shName, dashC, shellCommand.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kShell, &actions, nullptr, argv,
                                  environment != nullptr ? environment->Entries() : environ);
  posix_spawn_file_actions_destroy(&actions);
  // Only the child writes: our copy goes, so the read below ends when it exits.
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  if (spawned != 0) return -1;
  if (output != nullptr) ReadAll(pipeFds[0], *output);
  return WaitFor(pid);
}
