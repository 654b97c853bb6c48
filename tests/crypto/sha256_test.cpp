#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "crypto/hex.h"
#include "crypto/sha256.h"

namespace {

std::string HashHex(const std::string& s) {
  return HexEncode(Sha256(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

TEST(Sha256, PublishedVectors) {
  // FIPS 180-4 examples (NIST CSRC "SHA256.pdf") and the empty message.
  EXPECT_EQ(HashHex(""), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  EXPECT_EQ(HashHex("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  EXPECT_EQ(HashHex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1");
  EXPECT_EQ(HashHex(std::string(1000000, 'a')),
            "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0");
  EXPECT_EQ(Sha256(nullptr, 0).size(), 32u);
}

TEST(Sha256, PaddingBoundaryLengths) {
  // Lengths around 56 and 64 need one or two padding blocks. Digests of 'a' x n
  // from sha256sum.
  const std::pair<size_t, const char*> cases[] = {
      {55, "9F4390F8D30C2DD92EC9F095B65E2B9AE9B0A925A5258E241C9F1E910F734318"},
      {56, "B35439A4AC6F0948B6D6F9E3C6AF0F5F590CE20F1BDE7090EF7970686EC6738A"},
      {63, "7D3E74A05D7DB15BCE4AD9EC0658EA98E3F06EEECF16B4C6FFF2DA457DDC2F34"},
      {64, "FFE054FE7AE0CB6DC65C3AF9B61D5209F439851DB43D0BA5997337DF154668EB"},
      {65, "635361C48BB9EAB14198E76EA8AB7F1A41685D6AD62AA9146D301D4F17EB0AE0"},
  };
  for (auto [n, hex] : cases) EXPECT_EQ(HashHex(std::string(n, 'a')), hex) << n;
}

Bytes RandomBytes(std::mt19937& rng, size_t n) {
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

TEST(Sha256, ManySmallUpdatesEqualOneCall) {
  std::mt19937 rng(7);
  const Bytes data = RandomBytes(rng, 3000);
  const Bytes whole = Sha256(data);
  for (size_t piece : {1, 3, 63, 64, 65, 200}) {
    Sha256Context c;
    Sha256Init(c);
    for (size_t at = 0; at < data.size(); at += piece) {
      Sha256Update(c, data.data() + at, std::min(piece, data.size() - at));
    }
    EXPECT_EQ(c.totalBytes, data.size());
    EXPECT_EQ(Sha256Finish(c), whole) << "pieces of " << piece;
  }
  // Every split point of a short message into two calls.
  const Bytes shortData(data.begin(), data.begin() + 130);
  const Bytes shortDigest = Sha256(shortData);
  for (size_t split = 0; split <= shortData.size(); ++split) {
    Sha256Context c;
    Sha256Init(c);
    Sha256Update(c, shortData.data(), split);
    Sha256Update(c, shortData.data() + split, shortData.size() - split);
    ASSERT_EQ(Sha256Finish(c), shortDigest) << "split at " << split;
  }
}

TEST(Sha256, CompressionPathsAgree) {
  if (!Sha256ShaExtensionsAvailable()) GTEST_SKIP() << "this CPU has no SHA extensions";
  std::mt19937 rng(2026);
  const Bytes data = RandomBytes(rng, 64 * 300);
  for (int i = 0; i < 4000; ++i) {
    const size_t blocks = 1 + rng() % 300;
    uint32_t portable[8], extensions[8];
    for (int j = 0; j < 8; ++j) portable[j] = extensions[j] = static_cast<uint32_t>(rng());
    Sha256Compress(Sha256Path::Portable, portable, data.data(), blocks);
    Sha256Compress(Sha256Path::ShaExtensions, extensions, data.data(), blocks);
    ASSERT_TRUE(std::equal(portable, portable + 8, extensions)) << blocks << " blocks";
  }
}

TEST(Sha256, ActivePathFollowsCpuAndOverride) {
  const char* forced = std::getenv("SELLORA_SHA256_PORTABLE");
  const bool portableForced = forced && std::string(forced) == "1";
  const Sha256Path expected = !portableForced && Sha256ShaExtensionsAvailable()
                                  ? Sha256Path::ShaExtensions
                                  : Sha256Path::Portable;
  EXPECT_EQ(Sha256ActivePath(), expected);
}

}  // namespace
