// SHA-256 compression with the x86 SHA extensions. Compiled with a target
// attribute, so the library still runs on CPUs without them; callers check
// Sha256ShaExtensionsAvailable() first.
#include "crypto/sha256_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define SELLORA_SHAEXT __attribute__((target("sha,sse4.1,ssse3")))

namespace {

constexpr size_t kBlockBytes = 64;

// Four rounds on one group of four schedule words.
SELLORA_SHAEXT inline void FourRounds(__m128i& abef, __m128i& cdgh, __m128i words, int group) {
  const __m128i k =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSha256RoundConstants + 4 * group));
  __m128i msg = _mm_add_epi32(words, k);
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, msg);
  msg = _mm_shuffle_epi32(msg, 0x0E);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, msg);
}

// Words 4(g+4) .. 4(g+4)+3 from groups g .. g+3 (FIPS 180-4 6.2.2 step 1).
SELLORA_SHAEXT inline __m128i NextGroup(__m128i g0, __m128i g1, __m128i g2, __m128i g3) {
  __m128i x = _mm_sha256msg1_epu32(g0, g1);
  x = _mm_add_epi32(x, _mm_alignr_epi8(g3, g2, 4));
  return _mm_sha256msg2_epu32(x, g3);
}

SELLORA_SHAEXT void CompressBlock(__m128i& abef, __m128i& cdgh, const uint8_t* block) {
  // Bytes of each 32-bit word are big-endian in the message.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  const __m128i abefSaved = abef, cdghSaved = cdgh;
  __m128i w[4];
  for (int i = 0; i < 4; ++i) {
    w[i] = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), byteSwap);
  }
#pragma GCC unroll 16
  for (int group = 0; group < 16; ++group) {
    FourRounds(abef, cdgh, w[group & 3], group);
    if (group < 12) {
      w[group & 3] = NextGroup(w[group & 3], w[(group + 1) & 3], w[(group + 2) & 3],
                               w[(group + 3) & 3]);
    }
  }
  abef = _mm_add_epi32(abef, abefSaved);
  cdgh = _mm_add_epi32(cdgh, cdghSaved);
}

}  // namespace

SELLORA_SHAEXT void Sha256CompressShaExtensions(uint32_t state[8], const uint8_t* blocks,
                                                size_t blockCount) {
  // The instructions keep the state as {A,B,E,F} and {C,D,G,H}.
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (; blockCount > 0; --blockCount, blocks += kBlockBytes) CompressBlock(abef, cdgh, blocks);
  __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#else

void Sha256CompressShaExtensions(uint32_t state[8], const uint8_t* blocks, size_t blockCount) {
  Sha256CompressPortable(state, blocks, blockCount);
}

#endif
