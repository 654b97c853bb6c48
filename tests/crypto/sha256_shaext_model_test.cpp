// SPDX-License-Identifier: GPL-3.0-or-later
// The SHA-extensions compression checked on any x86 CPU: its text is compiled
// here once more with the three SHA instructions replaced by models written
// from their definitions in the Intel SDM (SHA256RNDS2, SHA256MSG1,
// SHA256MSG2), and compared with the portable compression. On CPUs with the
// extensions, sha256_test.cpp also compares the real instructions.
#include <gtest/gtest.h>

#include <random>

#include "crypto/sha256.h"
#include "crypto/sha256_internal.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace model {

uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
uint32_t Lane(__m128i v, int i) {
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return lanes[i];
}
__m128i Lanes(uint32_t l3, uint32_t l2, uint32_t l1, uint32_t l0) {
  return _mm_set_epi32(static_cast<int>(l3), static_cast<int>(l2), static_cast<int>(l1),
                       static_cast<int>(l0));
}

// SHA256RNDS2 xmm1 (src1 = C,D,G,H), xmm2 (src2 = A,B,E,F), <XMM0> = wk.
__m128i Rnds2(__m128i src1, __m128i src2, __m128i wk) {
  uint32_t a = Lane(src2, 3), b = Lane(src2, 2), c = Lane(src1, 3), d = Lane(src1, 2);
  uint32_t e = Lane(src2, 1), f = Lane(src2, 0), g = Lane(src1, 1), h = Lane(src1, 0);
  for (int i = 0; i < 2; ++i) {
    uint32_t ch = (e & f) ^ (~e & g), maj = (a & b) ^ (a & c) ^ (b & c);
    uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25), s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
    uint32_t t = ch + s1 + Lane(wk, i) + h;
    uint32_t newA = t + maj + s0, newE = t + d;
    h = g;
    g = f;
    f = e;
    e = newE;
    d = c;
    c = b;
    b = a;
    a = newA;
  }
  return Lanes(a, b, e, f);
}

uint32_t SmallSigma0(uint32_t x) { return Rotr(x, 7) ^ Rotr(x, 18) ^ (x >> 3); }
uint32_t SmallSigma1(uint32_t x) { return Rotr(x, 17) ^ Rotr(x, 19) ^ (x >> 10); }

// SHA256MSG1: W0..W3 from src1, W4 from src2[31:0].
__m128i Msg1(__m128i src1, __m128i src2) {
  uint32_t w0 = Lane(src1, 0), w1 = Lane(src1, 1), w2 = Lane(src1, 2), w3 = Lane(src1, 3);
  uint32_t w4 = Lane(src2, 0);
  return Lanes(w3 + SmallSigma0(w4), w2 + SmallSigma0(w3), w1 + SmallSigma0(w2), w0 + SmallSigma0(w1));
}

// SHA256MSG2: W14, W15 from src2[95:64], src2[127:96].
__m128i Msg2(__m128i src1, __m128i src2) {
  uint32_t w14 = Lane(src2, 2), w15 = Lane(src2, 3);
  uint32_t w16 = Lane(src1, 0) + SmallSigma1(w14), w17 = Lane(src1, 1) + SmallSigma1(w15);
  uint32_t w18 = Lane(src1, 2) + SmallSigma1(w16), w19 = Lane(src1, 3) + SmallSigma1(w17);
  return Lanes(w19, w18, w17, w16);
}

}  // namespace model

#define SHAEXT_ATTR __attribute__((target("sse4.1,ssse3")))
#define SHAEXT_RNDS2 model::Rnds2
#define SHAEXT_MSG1 model::Msg1
#define SHAEXT_MSG2 model::Msg2
#include "crypto/sha256_shaext_rounds.inc"
#include "tests/support/require.h"

namespace {

TEST(Sha256ShaExtensionsModel, MatchesPortableCompression) {
  SELLORA_REQUIRE_CPU(__builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3"), "needs SSE4.1");
  std::mt19937 rng(99);
  Bytes data(64 * 40);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  for (int i = 0; i < 300; ++i) {
    const size_t blocks = 1 + rng() % 40;
    uint32_t portable[8], modelled[8];
    for (int j = 0; j < 8; ++j) portable[j] = modelled[j] = static_cast<uint32_t>(rng());
    Sha256CompressPortable(portable, data.data(), blocks);
    shaext::Compress(modelled, data.data(), blocks, kSha256RoundConstants);
    ASSERT_TRUE(std::equal(portable, portable + 8, modelled)) << blocks << " blocks";
  }
}

}  // namespace
#endif
