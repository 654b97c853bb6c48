// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 compression with the x86 SHA extensions. Compiled with a target
// attribute, so the library still runs on CPUs without them; Sha256Compress
// checks Sha256ShaExtensionsAvailable() first.
#include "crypto/sha256_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define SHAEXT_ATTR __attribute__((target("sha,sse4.1,ssse3")))
#define SHAEXT_RNDS2 _mm_sha256rnds2_epu32
#define SHAEXT_MSG1 _mm_sha256msg1_epu32
#define SHAEXT_MSG2 _mm_sha256msg2_epu32
#include "crypto/sha256_shaext_rounds.inc"

SHAEXT_ATTR void Sha256CompressShaExtensions(uint32_t state[8], const uint8_t* blocks, size_t blockCount) {
  shaext::Compress(state, blocks, blockCount, kSha256RoundConstants);
}

#else

void Sha256CompressShaExtensions(uint32_t state[8], const uint8_t* blocks, size_t blockCount) {
  Sha256CompressPortable(state, blocks, blockCount);
}

#endif
