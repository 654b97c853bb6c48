// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Temporary names in one private directory per process, and files only their
// owner may read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The first non-empty of $TEMP, $TMP, $TMPDIR, else "/tmp".
std::string TempBaseDirectory();
// This process' private temporary directory, created on first use with
// mkdtemp (mode 0700) inside TempBaseDirectory() and removed with everything
// left in it at normal exit. Empty when it cannot be created.
std::string PrivateTempDirectory();
// A fresh name "lxcert_<counter>_<pid><suffix>" inside PrivateTempDirectory();
// no file is created. Empty when the private directory cannot be created.
std::string TempPath(const std::string& suffix);

// Creates `path` exclusively (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600) and writes
// the bytes. False when the file exists already (it is left alone) or any
// step fails (a partly written file is removed).
bool WriteSecretFile(const std::string& path, const uint8_t* data, size_t length);
bool WriteSecretFile(const std::string& path, const std::string& text);
bool WriteSecretFile(const std::string& path, const std::vector<uint8_t>& data);
