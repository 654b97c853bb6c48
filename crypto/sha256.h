// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SHA-256 (FIPS 180-4).
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

// Running state of one digest. A plain value owned by the caller, no heap.
struct Sha256Context {
  uint32_t state[8];    // H0..H7
  uint64_t totalBytes;  // message bytes fed so far
  uint8_t block[64];    // partially filled input block
  uint64_t blockFill;   // bytes held in `block`, 0..63 between calls
};

// The one-shot digest: 32 bytes, H0..H7 each most significant byte first.
// `data` is not read when `length` is 0.
Bytes Sha256(const uint8_t* data, size_t length);
Bytes Sha256(const Bytes& data);

// Incremental interface (the one-shot function is Init + Update + Finish).
void Sha256Init(Sha256Context& context);
// Compresses whole blocks straight from `data`; only a tail is copied.
void Sha256Update(Sha256Context& context, const uint8_t* data, size_t length);
// Pads through Sha256Update and returns the 32-byte digest. The context is
// spent afterwards (Init it again to reuse it).
Bytes Sha256Finish(Sha256Context& context);

// Compression paths, chosen once per process by CPUID in the order SHA
// extensions, then AVX2 (with BMI1/BMI2), then portable. The environment can
// force one: SELLORA_SHA256_PORTABLE=1 forces the portable path, otherwise
// SELLORA_SHA256_PATH=portable|avx2|shaext names one (a path this CPU lacks
// means portable; other values are ignored).
enum class Sha256Path { Portable, ShaExtensions, Avx2 };

// True when this CPU has the x86 SHA extensions (and SSE4.1/SSSE3 they need).
bool Sha256ShaExtensionsAvailable();
// True when this CPU and the OS support AVX2 and the CPU has BMI1 and BMI2.
bool Sha256Avx2Available();
bool Sha256PathAvailable(Sha256Path path);
// The path chosen for the values of SELLORA_SHA256_PORTABLE and
// SELLORA_SHA256_PATH (null when unset) on this CPU.
Sha256Path Sha256PathForEnvironment(const char* portable, const char* named);
// The path Sha256Update uses in this process (decided once).
Sha256Path Sha256ActivePath();
// "portable", "avx2" or "shaext" (the names SELLORA_SHA256_PATH takes).
const char* Sha256PathName(Sha256Path path);
// The one-shot digest computed with the given path (tests and benchmarks).
Bytes Sha256OnPath(Sha256Path path, const uint8_t* data, size_t length);
// Compresses `blockCount` consecutive 64-byte blocks into `state` with the
// given path. A path this CPU lacks falls back to Portable.
void Sha256Compress(Sha256Path path, uint32_t state[8], const uint8_t* blocks, size_t blockCount);
