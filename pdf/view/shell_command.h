// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tools run without a shell, with an environment of the caller's choosing:
// a worker thread may then start them while the main thread changes the
// process's own environment (GTK does, at start-up).
#include <cstddef>
#include <cstdint>
#include <functional>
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
  // The value of `name`, or empty when it is not set.
  std::string Get(const std::string& name) const;

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// Runs the program `tool`, found on the PATH of `environment` (the process's
// own when null), with `arguments` and no shell between, its standard input
// and error on /dev/null; `output` gets its standard output piece by piece
// as it arrives, until it returns false (the rest is then read and dropped). The wait status, or -1 when it
// could not be started; 127 (as the shell says) when the program is not on the PATH.
using OutputSink = std::function<bool(const uint8_t* data, size_t size)>;
int RunTool(const std::string& tool, const std::vector<std::string>& arguments,
            const CEnvironment* environment, const OutputSink& output);
