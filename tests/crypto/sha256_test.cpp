// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <random>
#include <string>

#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "tests/support/require.h"

// Test names and failure messages show the path by name.
void PrintTo(Sha256Path path, std::ostream* out) { *out << Sha256PathName(path); }

namespace {

Bytes RandomBytes(std::mt19937& rng, size_t n) {
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

std::string PathLabel(const testing::TestParamInfo<Sha256Path>& info) { return Sha256PathName(info.param); }

// Every compression path, each skipped only where this CPU lacks it.
class Sha256EveryPath : public testing::TestWithParam<Sha256Path> {
 protected:
  void SetUp() override {
    SELLORA_REQUIRE_CPU(Sha256PathAvailable(GetParam()), "no " << Sha256PathName(GetParam()) << " path");
  }
  std::string HashHex(const std::string& s) const {
    return HexEncode(Sha256OnPath(GetParam(), reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  }
};

TEST_P(Sha256EveryPath, PublishedVectors) {
  // FIPS 180-4 examples (NIST CSRC "SHA256.pdf") and the empty message.
  EXPECT_EQ(HashHex(""), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  EXPECT_EQ(HashHex("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  EXPECT_EQ(HashHex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1");
  EXPECT_EQ(HashHex(std::string(1000000, 'a')),
            "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0");
  EXPECT_EQ(Sha256OnPath(GetParam(), nullptr, 0).size(), 32u);
}

TEST_P(Sha256EveryPath, PaddingBoundaryLengths) {
  // Lengths around 56 and 64 need one or two padding blocks; 128 and 191 give
  // an even and an odd number of whole blocks. Digests of 'a' x n from sha256sum.
  const std::pair<size_t, const char*> cases[] = {
      {55, "9F4390F8D30C2DD92EC9F095B65E2B9AE9B0A925A5258E241C9F1E910F734318"},
      {56, "B35439A4AC6F0948B6D6F9E3C6AF0F5F590CE20F1BDE7090EF7970686EC6738A"},
      {63, "7D3E74A05D7DB15BCE4AD9EC0658EA98E3F06EEECF16B4C6FFF2DA457DDC2F34"},
      {64, "FFE054FE7AE0CB6DC65C3AF9B61D5209F439851DB43D0BA5997337DF154668EB"},
      {65, "635361C48BB9EAB14198E76EA8AB7F1A41685D6AD62AA9146D301D4F17EB0AE0"},
      {128, "6836CF13BAC400E9105071CD6AF47084DFACAD4E5E302C94BFED24E013AFB73E"},
      {191, "311834DDBAFE20677DDDBF9F4BEB2B5B0B9E6EE97DDDB70FCE4E8F62C1B7518D"},
  };
  for (auto [n, hex] : cases) EXPECT_EQ(HashHex(std::string(n, 'a')), hex) << n;
}

INSTANTIATE_TEST_SUITE_P(Paths, Sha256EveryPath,
                         testing::Values(Sha256Path::Portable, Sha256Path::Avx2, Sha256Path::ShaExtensions),
                         PathLabel);

// The paths that are not the portable one, each checked against it.
class Sha256FastPath : public Sha256EveryPath {};

TEST_P(Sha256FastPath, CompressionMatchesPortable) {
  // Every block count up to 40 (odd counts leave a block outside any pair),
  // then random counts, from random states and misaligned starts. Each run
  // sits at the very end of its own allocation, so the sanitized build also
  // catches a read past the last block.
  std::mt19937 rng(2026);
  for (int i = 0; i < 2000; ++i) {
    const size_t blocks = i < 40 ? i + 1 : 1 + rng() % 200;
    const size_t offset = rng() % 16;
    const Bytes buffer = RandomBytes(rng, offset + 64 * blocks);
    uint32_t portable[8], fast[8];
    for (int j = 0; j < 8; ++j) portable[j] = fast[j] = static_cast<uint32_t>(rng());
    Sha256Compress(Sha256Path::Portable, portable, buffer.data() + offset, blocks);
    Sha256Compress(GetParam(), fast, buffer.data() + offset, blocks);
    ASSERT_TRUE(std::equal(portable, portable + 8, fast)) << blocks << " blocks";
  }
}

TEST_P(Sha256FastPath, DigestsMatchPortableOnRandomLengths) {
  std::mt19937 rng(314);
  const Bytes data = RandomBytes(rng, 20000);
  for (int i = 0; i < 4000; ++i) {
    const size_t length = i < 1000 ? rng() % 300 : rng() % data.size();
    ASSERT_EQ(Sha256OnPath(GetParam(), data.data(), length),
              Sha256OnPath(Sha256Path::Portable, data.data(), length))
        << length << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, Sha256FastPath, testing::Values(Sha256Path::Avx2, Sha256Path::ShaExtensions),
                         PathLabel);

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

TEST(Sha256, EnvironmentChoosesThePath) {
  // Without a usable override: SHA extensions, then AVX2, then portable.
  const Sha256Path best = Sha256ShaExtensionsAvailable() ? Sha256Path::ShaExtensions
                          : Sha256Avx2Available()        ? Sha256Path::Avx2
                                                         : Sha256Path::Portable;
  const Sha256Path avx2 = Sha256Avx2Available() ? Sha256Path::Avx2 : Sha256Path::Portable;
  const Sha256Path shaext = Sha256ShaExtensionsAvailable() ? Sha256Path::ShaExtensions : Sha256Path::Portable;
  const struct {
    const char* portable;
    const char* named;
    Sha256Path expected;
  } cases[] = {
      {nullptr, nullptr, best},
      {"1", nullptr, Sha256Path::Portable},
      {"1", "shaext", Sha256Path::Portable},  // the older switch wins
      {"0", nullptr, best},
      {nullptr, "portable", Sha256Path::Portable},
      {nullptr, "avx2", avx2},
      {"0", "shaext", shaext},
      {nullptr, "AVX2", best},  // unknown names are ignored
      {nullptr, "", best},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sha256PathForEnvironment(c.portable, c.named), c.expected)
        << (c.portable ? c.portable : "unset") << " / " << (c.named ? c.named : "unset");
  }
  EXPECT_EQ(Sha256ActivePath(), Sha256PathForEnvironment(std::getenv("SELLORA_SHA256_PORTABLE"),
                                                         std::getenv("SELLORA_SHA256_PATH")));
}

}  // namespace
