// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a password from the first line of a file or of standard input,
// without leaving a copy behind.
#include <cstddef>
#include <cstdio>
#include <string>

// Longest secret line accepted, in bytes.
inline constexpr size_t kMaxSecretLineBytes = 4096;

enum class SecretLineFailure {
  None,
  CannotOpen,      // `openErrno` says why
  NotRegularFile,  // a folder, a FIFO or a device: it would block or never end
  TooLong,         // more than kMaxSecretLineBytes before the line end
  CannotRead,
};

// The first line of file `source` (without "\n" or "\r\n"), or of `in` when
// `source` is "-". On failure `secret` is wiped and `failure` says why. The
// caller wipes the secret when done.
bool ReadSecretLine(const std::string& source, std::FILE* in, std::string& secret, SecretLineFailure& failure,
                    int& openErrno);
