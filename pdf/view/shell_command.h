// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Commands run through the shell, as system() and popen() run them, but with
// an environment of the caller's choosing: a worker thread may then start
// them while the main thread changes the process's own environment (GTK
// does, at start-up).
#include <memory>
#include <string>
#include <vector>

// A copy of the process's environment, taken on the thread that makes it.
class CEnvironment {
 public:
  // The current environment, without DESKTOP_STARTUP_ID (GDK clears that at
  // start-up so that programs we start do not inherit it).
  static std::shared_ptr<const CEnvironment> Current();
  char* const* Entries() const { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// Runs `/bin/sh -c command` with `environment` (the process's own when null)
// and waits for it. The wait status, or -1 when the shell could not be
// started; when `output` is given it receives the command's standard output.
int RunShellCommand(const std::string& command, const CEnvironment* environment, std::string* output);
