// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running a shell command from a test and keeping what it printed.
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ShellRun {
  int status = -1;     // exit code; -1 when it could not run or did not exit
  std::string output;  // standard output, and standard error when merged
};

// Runs `command` through the shell. With mergeStderr its standard error is
// captured too (appended "2>&1").
inline ShellRun RunShell(const std::string& command, bool mergeStderr = true) {
  ShellRun run;
  FILE* pipe = popen((mergeStderr ? command + " 2>&1" : command).c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The standard output of `command` alone, whatever its exit status.
inline std::string ShellOutput(const std::string& command) { return RunShell(command, false).output; }
