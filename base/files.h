// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small file and path helpers.
#include <string>

// True when `path` is not empty and opens for reading (closed again at once).
bool FileExists(const std::string& path);

// Directory of the running program (from /proc/self/exe): "." when unknown.
std::string ExecutableDirectory();
// The directory part of a program path: everything before the last '/', "/"
// when that is the first character, "." when there is none.
std::string ExecutableDirectoryOf(const std::string& programPath);
