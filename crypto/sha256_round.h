// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SHA-256 round of FIPS 180-4 section 6.2.2 step 3, shared by the two
// scalar compression paths (the portable one and the one whose schedule is
// computed in AVX2 registers). Macros rather than a loop so every round is
// unrolled with its constant index and the working variables are renamed, not
// moved. Inside a function compiled for BMI1/BMI2 the same text becomes rorx
// and andn.
//
// The includer defines SHA256_BIG_SIGMA0(x) and SHA256_BIG_SIGMA1(x) as one
// of the two forms below before using the round macros.
#include <cstdint>

namespace sha256_round {

inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Three independent rotations: shortest dependency chain, best where rorx
// writes a rotation to a fresh register.
inline uint32_t BigSigma0Parallel(uint32_t x) { return Rotr(x, 2) ^ Rotr(x, 13) ^ Rotr(x, 22); }
inline uint32_t BigSigma1Parallel(uint32_t x) { return Rotr(x, 6) ^ Rotr(x, 11) ^ Rotr(x, 25); }

// The same values with each rotation applied to the previous result: where a
// rotation overwrites its operand (plain ror) this needs one copy, not three.
// ((x ror 9) ^ x) ror 11 = x ror 20 ^ x ror 11; ^ x, ror 2 gives 22, 13, 2.
inline uint32_t BigSigma0Chained(uint32_t x) { return Rotr(Rotr(Rotr(x, 9) ^ x, 11) ^ x, 2); }
// ((x ror 14) ^ x) ror 5 = x ror 19 ^ x ror 5; ^ x, ror 6 gives 25, 11, 6.
inline uint32_t BigSigma1Chained(uint32_t x) { return Rotr(Rotr(Rotr(x, 14) ^ x, 5) ^ x, 6); }

}  // namespace sha256_round

// One round. `wk` is K[t] + W[t]. Ch(e,f,g) = (e & f) ^ (~e & g), and as the
// two terms never share a bit it is added as two terms, which the compiler
// can fold into other additions. `bc` holds b ^ c on entry and a ^ b on exit,
// which is the next round's b ^ c: Maj(a,b,c) = b ^ ((a ^ b) & (b ^ c)).
#define SHA256_ROUND(a, b, c, d, e, f, g, h, wk, bc)       \
  do {                                                     \
    h += (wk) + (e & f) + (~e & g) + SHA256_BIG_SIGMA1(e); \
    d += h;                                                \
    const uint32_t ab_ = a ^ b;                            \
    h += SHA256_BIG_SIGMA0(a) + (b ^ (ab_ & bc));          \
    bc = ab_;                                              \
  } while (0)

// Rounds t..t+3 and t+4..t+7 (t a multiple of 8); after both halves the
// variables are back in place. WK(t) names K[t] + W[t] at the call site.
#define SHA256_ROUNDS_FIRST_HALF(WK, t, bc)                \
  do {                                                     \
    SHA256_ROUND(a, b, c, d, e, f, g, h, WK((t) + 0), bc); \
    SHA256_ROUND(h, a, b, c, d, e, f, g, WK((t) + 1), bc); \
    SHA256_ROUND(g, h, a, b, c, d, e, f, WK((t) + 2), bc); \
    SHA256_ROUND(f, g, h, a, b, c, d, e, WK((t) + 3), bc); \
  } while (0)
#define SHA256_ROUNDS_SECOND_HALF(WK, t, bc)               \
  do {                                                     \
    SHA256_ROUND(e, f, g, h, a, b, c, d, WK((t) + 4), bc); \
    SHA256_ROUND(d, e, f, g, h, a, b, c, WK((t) + 5), bc); \
    SHA256_ROUND(c, d, e, f, g, h, a, b, WK((t) + 6), bc); \
    SHA256_ROUND(b, c, d, e, f, g, h, a, WK((t) + 7), bc); \
  } while (0)
#define SHA256_EIGHT_ROUNDS(WK, t, bc)    \
  do {                                    \
    SHA256_ROUNDS_FIRST_HALF(WK, t, bc);  \
    SHA256_ROUNDS_SECOND_HALF(WK, t, bc); \
  } while (0)

// All 64 rounds on uint32_t a..h, then added into `state`.
#define SHA256_ALL_ROUNDS(state, WK)                                 \
  do {                                                               \
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3]; \
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7]; \
    uint32_t bc = b ^ c;                                             \
    SHA256_EIGHT_ROUNDS(WK, 0, bc);                                  \
    SHA256_EIGHT_ROUNDS(WK, 8, bc);                                  \
    SHA256_EIGHT_ROUNDS(WK, 16, bc);                                 \
    SHA256_EIGHT_ROUNDS(WK, 24, bc);                                 \
    SHA256_EIGHT_ROUNDS(WK, 32, bc);                                 \
    SHA256_EIGHT_ROUNDS(WK, 40, bc);                                 \
    SHA256_EIGHT_ROUNDS(WK, 48, bc);                                 \
    SHA256_EIGHT_ROUNDS(WK, 56, bc);                                 \
    state[0] += a;                                                   \
    state[1] += b;                                                   \
    state[2] += c;                                                   \
    state[3] += d;                                                   \
    state[4] += e;                                                   \
    state[5] += f;                                                   \
    state[6] += g;                                                   \
    state[7] += h;                                                   \
  } while (0)
