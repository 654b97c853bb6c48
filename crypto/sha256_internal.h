// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SHA-256 compression functions behind Sha256Compress (library use).
#include <cstddef>
#include <cstdint>

// FIPS 180-4 section 4.2.2: the 64 round constants.
extern const uint32_t kSha256RoundConstants[64];

void Sha256CompressPortable(uint32_t state[8], const uint8_t* blocks, size_t blockCount);
// Only call when Sha256ShaExtensionsAvailable() is true.
void Sha256CompressShaExtensions(uint32_t state[8], const uint8_t* blocks, size_t blockCount);
// Only call when Sha256Avx2Available() is true.
void Sha256CompressAvx2(uint32_t state[8], const uint8_t* blocks, size_t blockCount);
