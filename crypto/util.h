#pragma once
// Small file, path and command-line helpers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crypto/bytes.h"

// True when `path` is not empty and opens for reading (closed again at once).
bool FileExists(const std::string& path);

// Directory of the running program (from /proc/self/exe): "." when unknown.
std::string ExecutableDirectory();
// The directory part of a program path: everything before the last '/', "/"
// when that is the first character, "." when there is none.
std::string ExecutableDirectoryOf(const std::string& programPath);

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
bool WriteSecretFile(const std::string& path, const Bytes& data);

// The text as one single-quoted word for the system shell; every ' becomes '\''.
std::string ShellQuote(const std::string& text);

// Copy with only 'A'-'Z' lowered.
std::string ToLowerAscii(const std::string& text);
