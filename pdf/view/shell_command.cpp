// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/view/shell_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>

// Starts a program directly from an argument list and passes its standard output to a callback
// while it runs. RunTool looks the program up on the PATH of the chosen environment, spawns it
// with a pipe as its output, drains that pipe to the end and only then collects the wait status. A
// CEnvironment is a snapshot of the variables, used both for that lookup and as the environment of
// the child. Calls share no state of their own beyond the process environment, which is read when
// no snapshot is given.
extern char** environ;

namespace {

// The equals sign is part of the prefix, so a longer name that merely starts the same way is kept.
constexpr std::string_view kStartupIdPrefix = "DESKTOP_STARTUP_ID=";

// Closes a descriptor when the scope ends.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor twice, perhaps after its number had been reused.
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

// Gives the raw wait status, not the exit code, and retries when a signal interrupts the wait.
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
  // Pointers are taken only once strings_ has stopped growing: a reallocation moves the strings,
  // and short ones keep their characters inside the object.
  for (std::string& text : copy->strings_) copy->pointers_.push_back(text.data());
  copy->pointers_.push_back(nullptr);
  return copy;
}

// An unset variable and one set to nothing both give an empty string.
std::string CEnvironment::Get(const std::string& name) const {
  const std::string prefix = name + "=";
  for (const std::string& entry : strings_) {
    if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
  }
  return {};
}

namespace {

// The first executable `tool` on `path` (colon-separated; an empty entry is
// the current folder, as the shell reads it); empty when there is none.
std::string FindOnPath(const std::string& tool, const std::string& path) {
  if (tool.find('/') != std::string::npos) return tool;
  size_t start = 0;
  // The "<=" lets a trailing colon count: in "/bin:" the second round starts at 5, the size, and
  // finds an empty entry.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = end == start ? "." : path.substr(start, end - start);
    const std::string candidate = folder + "/" + tool;
    struct stat st {};
    // Folders can pass the X_OK test too, hence the check for a regular file.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace

int RunTool(const std::string& tool, const std::vector<std::string>& arguments,
            const CEnvironment* environment, const OutputSink& output) {
  const char* ownPath = std::getenv("PATH");
  const std::string program = FindOnPath(tool, environment != nullptr ? environment->Get("PATH")
                                               : ownPath != nullptr   ? ownPath
                                                                      : "");
  if (program.empty()) return 127 << 8;  // as a shell reports a command it cannot find
  int pipeFds[2] = {-1, -1};
  // Close-on-exec keeps a child started by another thread from inheriting the write end, which
  // would delay the end of this stream.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  FdCloser readEnd(pipeFds[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate on standard output does not carry close-on-exec, so it survives into the
  // program.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(tool);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into words, which must not change until the spawn has returned.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                                  environment != nullptr ? environment->Entries() : environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our own write end must go before reading starts; otherwise read would never report the end.
  close(pipeFds[1]);
  if (spawned != 0) return -1;
  std::array<uint8_t, 65536> chunk;
  bool wanted = true;
  while (true) {
    const ssize_t got = read(pipeFds[0], chunk.data(), chunk.size());
    if (got > 0) {
      // The rest is read and dropped, so the program ends as it would.
      if (wanted) wanted = output(chunk.data(), static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  // Waiting before the pipe is drained could hang, with the program blocked on a full pipe.
  return WaitFor(pid);
}
