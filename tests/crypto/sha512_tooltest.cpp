// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-1, SHA-384 and SHA-512 against the openssl tool, around every padding
// boundary, fed whole and in pieces.
#include <gtest/gtest.h>

#include <random>

#include "base/ascii.h"
#include "base/shell.h"
#include "crypto/hex.h"
#include "crypto/sha512.h"
#include "tests/crypto/tool_support.h"

namespace {

// Compares three hashes with openssl on random data of chosen lengths. Each table row pairs the
// tool's name for a hash with a one-call function and one that runs init, update and finish over
// pieces, so one loop body serves them all.
struct Hash {
  const char* name;  // openssl dgst option
  Bytes (*oneShot)(const uint8_t*, size_t);
  Bytes (*pieces)(const Bytes&, size_t);  // fed in pieces of the given size
};

// SHA-384 and SHA-512 share the context, update and finish, so Init alone selects the hash. Empty
// data skips the loop and finishes straight after Init.
template <void (*Init)(Sha512Context&)>
Bytes Sha512Pieces(const Bytes& data, size_t piece) {
  Sha512Context context;
  Init(context);
  for (size_t at = 0; at < data.size(); at += piece)
    Sha512Update(context, data.data() + at, std::min(piece, data.size() - at));
  return Sha512Finish(context);
}

Bytes Sha1Pieces(const Bytes& data, size_t piece) {
  Sha1Context context;
  Sha1Init(context);
  for (size_t at = 0; at < data.size(); at += piece)
    Sha1Update(context, data.data() + at, std::min(piece, data.size() - at));
  return Sha1Finish(context);
}

TEST(Sha512Tool, EveryLengthAroundTheBlockEdgesMatchesOpenssl) {
  const Hash hashes[] = {{"sha1", Sha1, Sha1Pieces},
                         {"sha384", Sha384, Sha512Pieces<Sha384Init>},
                         {"sha512", Sha512, Sha512Pieces<Sha512Init>}};
  std::mt19937 rng(7);
  // Padding adds one byte plus the length field: 55 + 1 + 8 fills a 64-byte SHA-1 block and 111 +
  // 1 + 16 a 128-byte SHA-512 block, so 56 and 112 need another block.
  const size_t lengths[] = {0, 1, 55, 56, 63, 64, 65, 111, 112, 119, 120, 127, 128, 129, 1000, 70001};
  for (size_t length : lengths) {
    Bytes data(length);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    const std::string path = Scratch(".bin");
    WriteFileBytes(path, data);
    for (const Hash& hash : hashes) {
      SCOPED_TRACE(std::string(hash.name) + " of " + std::to_string(length) + " bytes");
      const std::string out = RunTool("openssl dgst -" + std::string(hash.name) + " -r " + ShellQuote(path));
      const std::string expected = out.substr(0, out.find(' '));
      EXPECT_EQ(ToLowerAscii(HexEncode(hash.oneShot(data.data(), data.size()))), expected);
      // Pieces of 7 straddle the block edges, while pieces of 128 end exactly on them.
      EXPECT_EQ(ToLowerAscii(HexEncode(hash.pieces(data, 7))), expected);
      EXPECT_EQ(ToLowerAscii(HexEncode(hash.pieces(data, 128))), expected);
    }
    std::remove(path.c_str());
  }
}

}  // namespace
