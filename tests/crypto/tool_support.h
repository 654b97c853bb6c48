// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running the real openssl tool from tests, and small file helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/bytes.h"
#include "base/files.h"
#include "base/shell.h"
#include "base/temp_files.h"
#include "tests/support/shell_run.h"

// Runs a shell command; returns its standard output. Fails the test on a
// non-zero exit status.
inline std::string RunTool(const std::string& command) {
  const ShellRun run = RunShell(command);
  EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
  return run.output;
}

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The rest of the first line that starts with "key=".
inline std::string FieldOf(const std::string& output, const std::string& key) {
  const std::string prefix = key + "=";
  for (size_t at = 0; at < output.size();) {
    const size_t end = std::min(output.find('\n', at), output.size());
    if (output.compare(at, prefix.size(), prefix) == 0) {
      return output.substr(at + prefix.size(), end - at - prefix.size());
    }
    at = end + 1;
  }
  return "<no " + key + ">";
}

// Test keys and certificates are made once per build tree, not once per test
// process (CTest runs every test case in a process of its own). A lock file
// per fixture lets one process make it while the others wait for it, instead
// of all generating the same RSA key at once; `make` writes to the path it
// is given, which is then linked into place (never replacing a file).
template <typename Make>
std::string CachedFixture(const std::string& name, Make make) {
  const std::string dir = std::string(SELLORA_BINARY_DIR) + "/test-fixtures/crypto";
  const std::string path = dir + "/" + name;
  if (FileExists(path)) return path;
  RunTool("mkdir -p " + ShellQuote(dir));
  const int lock = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  EXPECT_GE(lock, 0) << path << ".lock";
  if (lock >= 0) flock(lock, LOCK_EX);  // held until close; released if the process dies
  if (!FileExists(path)) {
    const std::string partial = path + ".part" + std::to_string(getpid());
    make(partial);
    (void)link(partial.c_str(), path.c_str());
    std::remove(partial.c_str());
  }
  if (lock >= 0) close(lock);
  return path;
}

// A scratch path inside the process' private temporary directory.
inline std::string Scratch(const std::string& suffix) { return TempPath(suffix); }
