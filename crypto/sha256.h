#pragma once
// SHA-256 (FIPS 180-4).
#include <cstddef>
#include <cstdint>

#include "crypto/bytes.h"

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

// Compression paths. The SHA extensions path is chosen at run time by CPUID
// unless the environment variable SELLORA_SHA256_PORTABLE is "1".
enum class Sha256Path { Portable, ShaExtensions };

// True when this CPU has the x86 SHA extensions (and SSE4.1/SSSE3 they need).
bool Sha256ShaExtensionsAvailable();
// The path Sha256Update uses in this process (decided once).
Sha256Path Sha256ActivePath();
// Compresses `blockCount` consecutive 64-byte blocks into `state` with the
// given path. ShaExtensions on a CPU without them falls back to Portable.
void Sha256Compress(Sha256Path path, uint32_t state[8], const uint8_t* blocks,
                    size_t blockCount);
