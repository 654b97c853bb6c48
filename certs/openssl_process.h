// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the openssl tool without a shell: the arguments go to the
// program as they are (no quoting, nothing a file name could turn into a
// command), the password through a private socket the tool reads as
// "-passin fd:3", bytes for it on its standard input, a key it needs as the
// inherited descriptor "/dev/fd/4". Standard output is collected; standard
// error goes to /dev/null. Safe to call from several threads at once: every
// descriptor made here is close-on-exec except in the one child it is for.
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"

inline constexpr const char* kOpensslPassArgument = "fd:3";
inline constexpr const char* kOpensslKeyPath = "/dev/fd/4";

struct OpensslRequest {
  std::vector<std::string> args;          // after "openssl"
  const std::string* password = nullptr;  // sent with a line feed on fd 3 when set
  const Bytes* input = nullptr;           // standard input; /dev/null when null
  int keyFd = -1;                         // inherited as fd 4 when >= 0
};

struct OpensslOutcome {
  bool started = false;  // false: no "openssl" on PATH (or it could not be started)
  bool exitedZero = false;
  Bytes output;  // standard output; may hold a key: Wipe it
};

// Runs the request to its end. The output buffer is grown without leaving
// copies in freed memory.
OpensslOutcome RunOpenssl(const OpensslRequest& request);

// The same run in two steps, so that the tool's start (loading its library,
// its configuration and the key) can happen while the caller still prepares
// the input: Start spawns it (the request's `input` is not read; `input`
// says whether it gets one), Finish hands the input over and collects the
// outcome. A child never finished is killed when it goes.
class OpensslChild {
 public:
  OpensslChild();
  OpensslChild(OpensslChild&&) noexcept;
  OpensslChild& operator=(OpensslChild&&) noexcept;
  ~OpensslChild();

  static OpensslChild Start(const OpensslRequest& request, bool input);
  bool Started() const { return static_cast<bool>(state_); }
  // Runs it to its end; `started` is false when Start failed.
  OpensslOutcome Finish(const Bytes* input);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
