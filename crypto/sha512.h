// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SHA-512 and SHA-384 (FIPS 180-4), and SHA-1 (FIPS 180-4 6.1): read-only
// digests for verifying signatures made by other programs. Portable code only;
// the signing path uses SHA-256 (sha256.h).
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

// Running state of a SHA-512 or SHA-384 digest (they differ in the initial
// values and the output length).
struct Sha512Context {
  uint64_t state[8];
  uint64_t totalBytes;  // message bytes fed so far (inputs stay below 2^64)
  uint8_t block[128];
  size_t blockFill;    // 0..127 between calls
  size_t digestBytes;  // 64 or 48
};

void Sha512Init(Sha512Context& context);
void Sha384Init(Sha512Context& context);
void Sha512Update(Sha512Context& context, const uint8_t* data, size_t length);
// 64 bytes for SHA-512, 48 for SHA-384. The context is spent afterwards.
Bytes Sha512Finish(Sha512Context& context);

Bytes Sha512(const uint8_t* data, size_t length);
Bytes Sha384(const uint8_t* data, size_t length);

struct Sha1Context {
  uint32_t state[5];
  uint64_t totalBytes;
  uint8_t block[64];
  size_t blockFill;
};

void Sha1Init(Sha1Context& context);
void Sha1Update(Sha1Context& context, const uint8_t* data, size_t length);
// 20 bytes. The context is spent afterwards.
Bytes Sha1Finish(Sha1Context& context);
Bytes Sha1(const uint8_t* data, size_t length);
