// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 compression for CPUs with AVX2 and BMI1/BMI2 but without the SHA
// extensions. The message schedule of two consecutive blocks is computed
// together, one block per 128-bit lane of a ymm register, and stored with the
// round constants already added; the rounds then run scalar, where BMI2's rorx
// rotates without a copy and BMI1's andn gives Ch in two independent steps.
// Compiled with a target attribute, so the library still runs on CPUs without
// these features; Sha256Compress checks Sha256Avx2Available() first.
#include "crypto/sha256_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "crypto/sha256_round.h"

// rorx writes a fresh register: the parallel form has the shorter chain.
#define SHA256_BIG_SIGMA0(x) sha256_round::BigSigma0Parallel(x)
#define SHA256_BIG_SIGMA1(x) sha256_round::BigSigma1Parallel(x)

#define AVX2_ATTR __attribute__((target("avx2,bmi,bmi2")))
// The helpers must melt into their caller even at -O2: ScheduleGroup called
// out of line keeps the schedule in memory and costs a tenth of the speed.
#define AVX2_INLINE inline __attribute__((target("avx2,bmi,bmi2"), always_inline))

namespace {

constexpr size_t kBlockBytes = 64;
constexpr int kGroups = 16;  // the 64 schedule words in groups of four

// Per 128-bit lane: rotate each 32-bit word right by n (AVX2 has no rotate).
template <int n>
AVX2_INLINE __m256i Rotr(__m256i x) {
  return _mm256_or_si256(_mm256_srli_epi32(x, n), _mm256_slli_epi32(x, 32 - n));
}

AVX2_INLINE __m256i SmallSigma0(__m256i x) {
  return _mm256_xor_si256(_mm256_xor_si256(Rotr<7>(x), Rotr<18>(x)), _mm256_srli_epi32(x, 3));
}

// sigma1 of two words of each lane, the two words doubled as {x, x} in
// 64-bit elements (`doubled`): a 64-bit shift then leaves the rotation in the
// low half, so each rotation costs one shift. `pick` moves the two results
// from dwords 0 and 2 to where the caller needs them and zeroes the rest.
AVX2_INLINE __m256i SmallSigma1Pair(__m256i doubled, __m256i pick) {
  const __m256i s =
      _mm256_xor_si256(_mm256_xor_si256(_mm256_srli_epi64(doubled, 17), _mm256_srli_epi64(doubled, 19)),
                       _mm256_srli_epi32(doubled, 10));
  return _mm256_shuffle_epi8(s, pick);
}

// FIPS 180-4 6.2.2 step 1 for words t..t+3, from the groups holding words
// t-16..t-13 (g0), t-12..t-9 (g1), t-8..t-5 (g2) and t-4..t-1 (g3).
AVX2_INLINE __m256i NextGroup(__m256i g0, __m256i g1, __m256i g2, __m256i g3) {
  const __m256i w15 = _mm256_alignr_epi8(g1, g0, 4);  // words t-15..t-12
  const __m256i w7 = _mm256_alignr_epi8(g3, g2, 4);   // words t-7..t-4
  const __m256i partial = _mm256_add_epi32(_mm256_add_epi32(g0, w7), SmallSigma0(w15));
  // Words t and t+1 need sigma1 of t-2 and t-1 (dwords 2, 3 of g3); words t+2
  // and t+3 need sigma1 of the words t and t+1 just made (dwords 0, 1).
  const __m256i toLow = _mm256_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 3,
                                         8, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i toHigh = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 3, 8, 9, 10, 11, -1, -1,
                                          -1, -1, -1, -1, -1, -1, 0, 1, 2, 3, 8, 9, 10, 11);
  const __m256i low = _mm256_add_epi32(partial, SmallSigma1Pair(_mm256_shuffle_epi32(g3, 0xFA), toLow));
  return _mm256_add_epi32(low, SmallSigma1Pair(_mm256_shuffle_epi32(low, 0x50), toHigh));
}

// Loads words 4i..4i+3 of `first` into the low lane and of `second` into the
// high lane, each word read most significant byte first.
AVX2_INLINE __m256i LoadGroup(const uint8_t* first, const uint8_t* second, int i) {
  const __m256i byteSwap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0,
                                            7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * i));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 16 * i));
  return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), byteSwap);
}

// One group of the schedules of two blocks plus K: group g of block b (b = 0,
// 1) lands in wk[8g + 4b .. 8g + 4b + 3]. `g` holds the last four groups.
AVX2_INLINE void ScheduleGroup(int group, __m256i g[4], const uint8_t* first, const uint8_t* second,
                               uint32_t wk[128]) {
  if (group < 4) {
    g[group] = LoadGroup(first, second, group);
  } else {
    g[group & 3] = NextGroup(g[group & 3], g[(group + 1) & 3], g[(group + 2) & 3], g[(group + 3) & 3]);
  }
  const __m256i k = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSha256RoundConstants + 4 * group)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(wk + 8 * group), _mm256_add_epi32(g[group & 3], k));
}

// The complete schedules of two blocks (FIPS 180-4 6.2.2 step 1), plus K.
AVX2_INLINE void ScheduleTwo(const uint8_t* first, const uint8_t* second, uint32_t wk[128]) {
  __m256i g[4];
#pragma GCC unroll 16
  for (int group = 0; group < kGroups; ++group) ScheduleGroup(group, g, first, second, wk);
}

#define AVX2_WK(t) wk[8 * ((t) / 4) + (t) % 4]

// The 64 rounds of one block whose K + W words sit at wk[8(t/4) + t%4].
AVX2_ATTR inline void Rounds(uint32_t state[8], const uint32_t* wk) { SHA256_ALL_ROUNDS(state, AVX2_WK); }

// The same rounds, with half of the complete schedules of the next two
// blocks computed alongside, one group per eight rounds: the vector work then
// fills the issue slots the scalar rounds leave free instead of running alone.
template <int kFirstGroup>
AVX2_INLINE void RoundsScheduling(uint32_t state[8], const uint32_t* wk, __m256i groups[4],
                                  const uint8_t* first, const uint8_t* second, uint32_t nextWk[128]) {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  uint32_t bc = b ^ c;
#pragma GCC unroll 8
  for (int t = 0; t < 64; t += 8) {
    SHA256_ROUNDS_FIRST_HALF(AVX2_WK, t, bc);
    ScheduleGroup(kFirstGroup + t / 8, groups, first, second, nextWk);
    SHA256_ROUNDS_SECOND_HALF(AVX2_WK, t, bc);
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

#undef AVX2_WK

}  // namespace

// Blocks go by pairs, the schedules of a pair complete before its rounds; the
// rounds of a pair overlap the next pair's schedules. An odd last block fills
// both lanes and only the low lane's words are used.
AVX2_ATTR void Sha256CompressAvx2(uint32_t state[8], const uint8_t* blocks, size_t blockCount) {
  if (blockCount == 0) return;
  alignas(32) uint32_t wk[2][128];
  int current = 0;
  ScheduleTwo(blocks, blockCount >= 2 ? blocks + kBlockBytes : blocks, wk[current]);
  for (; blockCount > 2; blockCount -= 2, blocks += 2 * kBlockBytes, current ^= 1) {
    const uint8_t* next = blocks + 2 * kBlockBytes;
    const uint8_t* nextSecond = blockCount >= 4 ? next + kBlockBytes : next;
    __m256i groups[4];
    RoundsScheduling<0>(state, wk[current], groups, next, nextSecond, wk[current ^ 1]);
    RoundsScheduling<8>(state, wk[current] + 4, groups, next, nextSecond, wk[current ^ 1]);
  }
  Rounds(state, wk[current]);
  if (blockCount == 2) Rounds(state, wk[current] + 4);
}

#else

void Sha256CompressAvx2(uint32_t state[8], const uint8_t* blocks, size_t blockCount) {
  Sha256CompressPortable(state, blocks, blockCount);
}

#endif
