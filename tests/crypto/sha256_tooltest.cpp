// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "base/ascii.h"
#include "base/shell.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "tests/crypto/tool_support.h"

namespace {

// Hashes just over 3 MiB of random bytes from a fixed seed in one call and compares the digest
// with openssl's, after lowering our hex and cutting the tool's line to its 64 digits.
TEST(Sha256Tool, MatchesOpensslOnAGeneratedFile) {
  std::mt19937 rng(42);
  Bytes data(3 * 1024 * 1024 + 77);  // many blocks plus a tail
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  const std::string path = Scratch(".bin");
  WriteFileBytes(path, data);
  const std::string out = RunTool("openssl dgst -sha256 -r " + ShellQuote(path));
  EXPECT_EQ(ToLowerAscii(HexEncode(Sha256(data))), out.substr(0, 64));
  std::remove(path.c_str());
}

}  // namespace
