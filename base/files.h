// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small file and path helpers.
#include <string>

#include "base/bytes.h"

// True when `path` is not empty and opens for reading (closed again at once).
bool FileExists(const std::string& path);
// True when any entry holds the name: a file, a folder, a dangling or
// unreadable link (never followed), or one that cannot be looked at.
bool PathIsTaken(const std::string& path);

// Directory of the running program (from /proc/self/exe): "." when unknown.
std::string ExecutableDirectory();
// The folder part of a path: everything before the last '/', "/" when that is
// the first character, "." when there is none (a bare name lies in ".").
std::string FolderOf(const std::string& path);
// The part after the last '/' (the whole path when there is none).
std::string FileNameOf(const std::string& path);

// Reads a whole file. False when it cannot be opened or read. An empty file is
// read as zero bytes.
bool ReadWholeFile(const std::string& path, Bytes& out);
