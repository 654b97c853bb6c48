#include "crypto/sha256.h"

#include <cstdlib>
#include <cstring>

#include "crypto/sha256_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

constexpr size_t kBlockBytes = 64;
constexpr size_t kLengthFieldAt = 56;  // FIPS 180-4 5.1.1: last 8 bytes hold the bit length
constexpr size_t kDigestBytes = 32;

// FIPS 180-4 section 5.3.3.
constexpr uint32_t kInitialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

Sha256Path ChoosePath() {
  const char* forced = std::getenv("SELLORA_SHA256_PORTABLE");
  if (forced && std::strcmp(forced, "1") == 0) return Sha256Path::Portable;
  return Sha256ShaExtensionsAvailable() ? Sha256Path::ShaExtensions : Sha256Path::Portable;
}

}  // namespace

bool Sha256ShaExtensionsAvailable() {
#if defined(__x86_64__) || defined(__i386__)
  // CPUID leaf 1 ECX: bit 9 SSSE3, bit 19 SSE4.1; leaf 7 EBX: bit 29 SHA.
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  bool ssse3 = ecx & (1u << 9), sse41 = ecx & (1u << 19);
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return ssse3 && sse41 && (ebx & (1u << 29));
#else
  return false;
#endif
}

Sha256Path Sha256ActivePath() {
  static const Sha256Path path = ChoosePath();
  return path;
}

void Sha256Compress(Sha256Path path, uint32_t state[8], const uint8_t* blocks,
                    size_t blockCount) {
  if (path == Sha256Path::ShaExtensions && Sha256ShaExtensionsAvailable()) {
    Sha256CompressShaExtensions(state, blocks, blockCount);
  } else {
    Sha256CompressPortable(state, blocks, blockCount);
  }
}

void Sha256Init(Sha256Context& context) {
  std::memcpy(context.state, kInitialHash, sizeof kInitialHash);
  context.totalBytes = 0;
  std::memset(context.block, 0, sizeof context.block);
  context.blockFill = 0;
}

void Sha256Update(Sha256Context& context, const uint8_t* data, size_t length) {
  if (length == 0) return;
  const Sha256Path path = Sha256ActivePath();
  context.totalBytes += length;
  if (context.blockFill > 0) {
    size_t take = kBlockBytes - context.blockFill;
    if (take > length) take = length;
    std::memcpy(context.block + context.blockFill, data, take);
    context.blockFill += take;
    data += take;
    length -= take;
    if (context.blockFill < kBlockBytes) return;
    Sha256Compress(path, context.state, context.block, 1);
    context.blockFill = 0;
  }
  // Whole blocks straight from the caller's buffer.
  size_t whole = length / kBlockBytes;
  if (whole > 0) {
    Sha256Compress(path, context.state, data, whole);
    data += whole * kBlockBytes;
    length -= whole * kBlockBytes;
  }
  if (length > 0) {
    std::memcpy(context.block, data, length);
    context.blockFill = length;
  }
}

Bytes Sha256Finish(Sha256Context& context) {
  const uint64_t messageBits = context.totalBytes * 8;  // modulo 2^64
  const uint8_t one = 0x80, zero = 0x00;
  Sha256Update(context, &one, 1);
  while (context.blockFill != kLengthFieldAt) Sha256Update(context, &zero, 1);
  uint8_t lengthField[8];
  for (int i = 0; i < 8; ++i) lengthField[i] = static_cast<uint8_t>(messageBits >> (56 - 8 * i));
  Sha256Update(context, lengthField, sizeof lengthField);
  Bytes digest(kDigestBytes);
  for (size_t i = 0; i < kDigestBytes; ++i) {
    digest[i] = static_cast<uint8_t>(context.state[i / 4] >> (24 - 8 * (i % 4)));
  }
  return digest;
}

Bytes Sha256(const uint8_t* data, size_t length) {
  Sha256Context context;
  Sha256Init(context);
  Sha256Update(context, data, length);
  return Sha256Finish(context);
}

Bytes Sha256(const Bytes& data) { return Sha256(data.data(), data.size()); }
