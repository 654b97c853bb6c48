// SPDX-License-Identifier: GPL-3.0-or-later
// Portable SHA-256 compression, FIPS 180-4 section 6.2.2.
#include "crypto/sha256_internal.h"
#include "crypto/sha256_round.h"

// Plain ror overwrites its operand: the chained form needs fewer copies.
#define SHA256_BIG_SIGMA0(x) sha256_round::BigSigma0Chained(x)
#define SHA256_BIG_SIGMA1(x) sha256_round::BigSigma1Chained(x)

const uint32_t kSha256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

namespace {

constexpr size_t kBlockBytes = 64;

using sha256_round::Rotr;
// Chained as the big sigmas: rotr 7 ^ rotr 18 ^ shr 3, and rotr 17 ^ rotr 19 ^ shr 10.
inline uint32_t SmallSigma0(uint32_t x) { return Rotr(Rotr(x, 11) ^ x, 7) ^ (x >> 3); }
inline uint32_t SmallSigma1(uint32_t x) { return Rotr(Rotr(x, 2) ^ x, 17) ^ (x >> 10); }

inline uint32_t LoadBigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Section 6.2.2 step 1: the whole schedule before any round.
inline void Schedule(const uint8_t* block, uint32_t w[64]) {
  for (int t = 0; t < 16; ++t) w[t] = LoadBigEndian(block + 4 * t);
#pragma GCC unroll 48
  for (int t = 16; t < 64; ++t) {
    w[t] = SmallSigma1(w[t - 2]) + w[t - 7] + SmallSigma0(w[t - 15]) + w[t - 16];
  }
}

}  // namespace

void Sha256CompressPortable(uint32_t state[8], const uint8_t* blocks, size_t blockCount) {
  uint32_t w[64];
  // K[t] is a constant at each unrolled round, so it becomes an immediate.
#define PORTABLE_WK(t) (w[t] + kSha256RoundConstants[t])
  for (; blockCount > 0; --blockCount, blocks += kBlockBytes) {
    Schedule(blocks, w);
    SHA256_ALL_ROUNDS(state, PORTABLE_WK);
  }
#undef PORTABLE_WK
}
