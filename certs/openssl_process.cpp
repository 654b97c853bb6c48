// SPDX-License-Identifier: GPL-3.0-or-later
#include "certs/openssl_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/wipe.h"

extern char** environ;

namespace {

constexpr int kPassFd = 3;
constexpr int kKeyFd = 4;
// Descriptors handed to the child are first moved at or above this, so that
// no dup2 of the file actions overwrites another one still to be moved.
constexpr int kHighFd = 10;
constexpr size_t kReadChunk = 16384;

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~Fd() { Reset(); }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

Fd High(int fd) { return Fd(fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, kHighFd)); }

// A connected pair: [0] stays here, [1] goes to the child. Sockets rather than
// pipes so that a write to a child that already exited fails with EPIPE
// (MSG_NOSIGNAL) instead of raising SIGPIPE in the whole process.
bool SocketPair(Fd& mine, Fd& theirs) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
  mine.Reset(fds[0]);
  theirs = High(fds[1]);
  close(fds[1]);
  return mine.ok() && theirs.ok();
}

bool Pipe(Fd& readEnd, Fd& writeEnd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd.Reset(fds[0]);
  writeEnd = High(fds[1]);
  close(fds[1]);
  return readEnd.ok() && writeEnd.ok();
}

// Appends to `out`, moving to a larger buffer by hand so that the old one is
// wiped before it is freed.
void AppendWiping(Bytes& out, const uint8_t* data, size_t length) {
  if (out.size() + length > out.capacity()) {
    Bytes bigger;
    bigger.reserve(std::max(out.capacity() * 2, out.size() + length));
    bigger.assign(out.begin(), out.end());
    Wipe(out);
    out.swap(bigger);
  }
  out.insert(out.end(), data, data + length);
}

// What is still to be written to one of the child's inputs.
struct Feed {
  Fd fd;
  const uint8_t* data = nullptr;
  size_t left = 0;
};

// Writes what the socket takes now; closes it when all is written or the
// child stopped reading.
void Push(Feed& feed) {
  while (feed.left > 0) {
    const ssize_t sent = send(feed.fd.get(), feed.data, feed.left, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      feed.data += sent;
      feed.left -= static_cast<size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    break;  // EPIPE and the like: the child does not want the rest
  }
  feed.left = 0;
  feed.fd.Reset();
}

}  // namespace

struct OpensslChild::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // Started ahead and never finished: it waits for its input and is stopped.
  ~State() {
    if (pid >= 0) {
      kill(pid, SIGKILL);
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    Wipe(passLine);
  }
  pid_t pid = -1;
  Fd outRead;
  Feed pass, in;
  std::string passLine;
  bool wantsInput = false;
};

OpensslChild::OpensslChild(OpensslChild&&) noexcept = default;
OpensslChild& OpensslChild::operator=(OpensslChild&&) noexcept = default;
OpensslChild::OpensslChild() = default;
OpensslChild::~OpensslChild() = default;

OpensslChild OpensslChild::Start(const OpensslRequest& request, bool input) {
  OpensslChild child;
  auto state = std::make_unique<State>();
  Fd outWrite, passChild, inChild, keyChild;
  if (!Pipe(state->outRead, outWrite) || fcntl(state->outRead.get(), F_SETFL, O_NONBLOCK) != 0) return child;
  if (request.password != nullptr && !SocketPair(state->pass.fd, passChild)) return child;
  if (input && !SocketPair(state->in.fd, inChild)) return child;
  if (request.keyFd >= 0) {
    keyChild = High(request.keyFd);
    if (!keyChild.ok()) return child;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inChild.ok()) {
    posix_spawn_file_actions_adddup2(&actions, inChild.get(), 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (passChild.ok()) posix_spawn_file_actions_adddup2(&actions, passChild.get(), kPassFd);
  if (keyChild.ok()) posix_spawn_file_actions_adddup2(&actions, keyChild.get(), kKeyFd);

  std::vector<std::string> argv{"openssl"};
  argv.insert(argv.end(), request.args.begin(), request.args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const int spawned = posix_spawnp(&state->pid, "openssl", &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    state->pid = -1;
    return child;
  }
  if (request.password != nullptr) {
    state->passLine = *request.password + "\n";
    state->pass.data = reinterpret_cast<const uint8_t*>(state->passLine.data());
    state->pass.left = state->passLine.size();
    // At once: a tool started ahead may need it to load its key before its
    // input comes. A line fits the socket's buffer; the rest waits for Finish.
    Push(state->pass);
    if (!state->pass.fd.ok()) Wipe(state->passLine);
  }
  state->wantsInput = input;
  child.state_ = std::move(state);
  return child;
}

OpensslOutcome OpensslChild::Finish(const Bytes* input) {
  OpensslOutcome outcome;
  if (!state_) return outcome;
  outcome.started = true;
  State& st = *state_;
  if (st.wantsInput && input != nullptr) {
    st.in.data = input->data();
    st.in.left = input->size();
  }
  Push(st.pass);
  Push(st.in);
  uint8_t chunk[kReadChunk];
  while (st.outRead.ok() || st.pass.fd.ok() || st.in.fd.ok()) {
    pollfd fds[3];
    nfds_t count = 0;
    if (st.outRead.ok()) fds[count++] = {st.outRead.get(), POLLIN, 0};
    if (st.pass.fd.ok()) fds[count++] = {st.pass.fd.get(), POLLOUT, 0};
    if (st.in.fd.ok()) fds[count++] = {st.in.fd.get(), POLLOUT, 0};
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    Push(st.pass);
    Push(st.in);
    if (st.outRead.ok()) {
      const ssize_t got = read(st.outRead.get(), chunk, sizeof chunk);
      if (got > 0) {
        AppendWiping(outcome.output, chunk, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        st.outRead.Reset();
      }
    }
  }
  WipeMemory(chunk, sizeof chunk);
  Wipe(st.passLine);
  st.pass.fd.Reset();
  st.in.fd.Reset();
  st.outRead.Reset();
  int status = 0;
  while (waitpid(st.pid, &status, 0) < 0 && errno == EINTR) {
  }
  st.pid = -1;
  state_.reset();
  outcome.exitedZero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

OpensslOutcome RunOpenssl(const OpensslRequest& request) {
  return OpensslChild::Start(request, request.input != nullptr).Finish(request.input);
}
