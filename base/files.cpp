// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/files.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

std::string ExecutableDirectoryOf(const std::string& programPath) {
  size_t slash = programPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return programPath.substr(0, slash);
}

std::string ExecutableDirectory() {
  constexpr size_t kLinkBuffer = 4096;
  char buffer[kLinkBuffer];
  ssize_t n = readlink("/proc/self/exe", buffer, kLinkBuffer - 1);
  std::string program = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  return ExecutableDirectoryOf(program);
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}
