// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/sha256.h"

#include <cstdlib>
#include <cstring>

#include "crypto/sha256_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// Computes SHA-256 with one of three block compressors, picked by CPU features and two environment
// variables. The padding and buffering code is shared and takes the compressor as a parameter, so
// the paths differ only in how blocks are mixed into the state. The public functions use a choice
// made once per process, while Sha256OnPath and Sha256Compress take a path per call. A context
// goes through Init, any number of Updates and one Finish, and belongs to its caller; the
// process-wide state is just the cached features and choice.
constexpr size_t kBlockBytes = 64;
constexpr size_t kLengthFieldAt = 56;  // FIPS 180-4 5.1.1: last 8 bytes hold the bit length
constexpr size_t kDigestBytes = 32;

// FIPS 180-4 section 5.3.3.
constexpr uint32_t kInitialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

using CompressFunction = void (*)(uint32_t state[8], const uint8_t* blocks, size_t blockCount);

// Each flag covers all that its compressor needs, not just the instruction set in its name; both
// stay false when CPUID cannot answer.
struct CpuFeatures {
  bool shaExtensions = false;
  bool avx2 = false;
};

#if defined(__x86_64__) || defined(__i386__)
// XCR0 bits 1 and 2: the OS saves XMM and YMM state (Intel SDM vol. 1, 13.3).
constexpr uint64_t kXcr0SseAvx = 0x6;

// xgetbv is an invalid instruction unless the OSXSAVE bit is set, so the caller must test that bit
// first.
uint64_t ReadXcr0() {
  uint32_t low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (uint64_t{high} << 32) | low;
}

CpuFeatures ReadCpuFeatures() {
  // CPUID leaf 1 ECX: bit 9 SSSE3, bit 19 SSE4.1, bit 27 OSXSAVE, bit 28 AVX.
  // Leaf 7 EBX: bit 3 BMI1, bit 5 AVX2, bit 8 BMI2, bit 29 SHA.
  CpuFeatures features;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
  // Copied out now because the leaf 7 query below overwrites the same registers.
  const bool ssse3 = ecx & (1u << 9), sse41 = ecx & (1u << 19);
  const bool osxsave = ecx & (1u << 27), avx = ecx & (1u << 28);
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return features;
  features.shaExtensions = ssse3 && sse41 && (ebx & (1u << 29));
  // The order of the && terms matters: osxsave guards the xgetbv inside ReadXcr0. The AVX bit
  // alone shows what the CPU can do, not that the OS preserves YMM registers across task switches.
  const bool ymmSaved = osxsave && avx && (ReadXcr0() & kXcr0SseAvx) == kXcr0SseAvx;
  features.avx2 = ymmSaved && (ebx & (1u << 3)) && (ebx & (1u << 5)) && (ebx & (1u << 8));
  return features;
}
#else
CpuFeatures ReadCpuFeatures() { return {}; }
#endif

// CPUID is slow (it traps under a hypervisor), so it is read once.
const CpuFeatures& Features() {
  // A function-local static is initialised once, even when several threads arrive together.
  static const CpuFeatures features = ReadCpuFeatures();
  return features;
}

bool ParsePathName(const char* name, Sha256Path& path) {
  // Matches against Sha256PathName, so the accepted names and the reported names cannot drift
  // apart. On failure `path` is left as it was.
  for (Sha256Path candidate : {Sha256Path::Portable, Sha256Path::Avx2, Sha256Path::ShaExtensions}) {
    if (std::strcmp(name, Sha256PathName(candidate)) == 0) {
      path = candidate;
      return true;
    }
  }
  return false;
}

CompressFunction FunctionFor(Sha256Path path) {
  // Running a compressor the CPU lacks would end in an illegal instruction, so this check stands
  // before each choice.
  if (!Sha256PathAvailable(path)) return Sha256CompressPortable;
  switch (path) {
    case Sha256Path::ShaExtensions: return Sha256CompressShaExtensions;
    case Sha256Path::Avx2: return Sha256CompressAvx2;
    case Sha256Path::Portable: break;
  }
  return Sha256CompressPortable;
}

CompressFunction ActiveFunction() {
  // Cached after the first use; changing the environment later has no effect on hashing in this
  // process.
  static const CompressFunction function = FunctionFor(Sha256ActivePath());
  return function;
}

}  // namespace

bool Sha256ShaExtensionsAvailable() { return Features().shaExtensions; }
bool Sha256Avx2Available() { return Features().avx2; }

bool Sha256PathAvailable(Sha256Path path) {
  switch (path) {
    case Sha256Path::ShaExtensions: return Features().shaExtensions;
    case Sha256Path::Avx2: return Features().avx2;
    case Sha256Path::Portable: return true;
  }
  return false;
}

const char* Sha256PathName(Sha256Path path) {
  switch (path) {
    case Sha256Path::ShaExtensions: return "shaext";
    case Sha256Path::Avx2: return "avx2";
    case Sha256Path::Portable: break;
  }
  return "portable";
}

Sha256Path Sha256PathForEnvironment(const char* portable, const char* named) {
  // Only the exact text "1" counts; "true" or "0" falls through to the named path.
  if (portable && std::strcmp(portable, "1") == 0) return Sha256Path::Portable;
  // Left without a value because it is read only after ParsePathName has succeeded and set it.
  Sha256Path forced;
  if (named && ParsePathName(named, forced)) {
    return Sha256PathAvailable(forced) ? forced : Sha256Path::Portable;
  }
  if (Features().shaExtensions) return Sha256Path::ShaExtensions;
  if (Features().avx2) return Sha256Path::Avx2;
  return Sha256Path::Portable;
}

Sha256Path Sha256ActivePath() {
  static const Sha256Path path =
      Sha256PathForEnvironment(std::getenv("SELLORA_SHA256_PORTABLE"), std::getenv("SELLORA_SHA256_PATH"));
  return path;
}

void Sha256Compress(Sha256Path path, uint32_t state[8], const uint8_t* blocks, size_t blockCount) {
  FunctionFor(path)(state, blocks, blockCount);
}

void Sha256Init(Sha256Context& context) {
  std::memcpy(context.state, kInitialHash, sizeof kInitialHash);
  context.totalBytes = 0;
  std::memset(context.block, 0, sizeof context.block);
  context.blockFill = 0;
}

namespace {

// Keeps blockFill below 64 between calls. With 60 bytes held and 200 arriving, 4 complete the held
// block, 192 are compressed in place as three blocks and the last 4 are stored.
void Update(Sha256Context& context, const uint8_t* data, size_t length, CompressFunction compress) {
  // Returns before memcpy, so a null pointer with length 0 is accepted.
  if (length == 0) return;
  context.totalBytes += length;
  if (context.blockFill > 0) {
    size_t take = kBlockBytes - context.blockFill;
    if (take > length) take = length;
    std::memcpy(context.block + context.blockFill, data, take);
    context.blockFill += take;
    data += take;
    length -= take;
    // The input ran out before the block was full, so nothing is compressed yet.
    if (context.blockFill < kBlockBytes) return;
    compress(context.state, context.block, 1);
    context.blockFill = 0;
  }
  // Whole blocks straight from the caller's buffer, in one call so a path
  // that works on several blocks at once sees them all.
  const size_t whole = length / kBlockBytes;
  if (whole > 0) {
    compress(context.state, data, whole);
    data += whole * kBlockBytes;
    length -= whole * kBlockBytes;
  }
  if (length > 0) {
    // The buffer is empty by now, either from the start or after the compression above, so the
    // tail goes to its beginning.
    std::memcpy(context.block, data, length);
    context.blockFill = length;
  }
}

Bytes Finish(Sha256Context& context, CompressFunction compress) {
  // Taken before padding, because each Update below also adds to totalBytes and would falsify the
  // length.
  const uint64_t messageBits = context.totalBytes * 8;  // modulo 2^64
  const uint8_t one = 0x80, zero = 0x00;
  // After the 0x80 byte, zeros run up to offset 56. A 55-byte message needs none; a 60-byte one
  // gets 3 to finish its block and 56 more in an extra block.
  Update(context, &one, 1, compress);
  while (context.blockFill != kLengthFieldAt) Update(context, &zero, 1, compress);
  uint8_t lengthField[8];
  for (int i = 0; i < 8; ++i) lengthField[i] = static_cast<uint8_t>(messageBits >> (56 - 8 * i));
  // These 8 bytes fill the block to exactly 64, which makes Update compress it; the state is final
  // only after this call.
  Update(context, lengthField, sizeof lengthField, compress);
  Bytes digest(kDigestBytes);
  for (size_t i = 0; i < kDigestBytes; ++i) {
    // Takes the bytes of each word from the top down: byte 5 is state[1] >> 16, cut to 8 bits.
    digest[i] = static_cast<uint8_t>(context.state[i / 4] >> (24 - 8 * (i % 4)));
  }
  return digest;
}

Bytes Digest(const uint8_t* data, size_t length, CompressFunction compress) {
  Sha256Context context;
  Sha256Init(context);
  Update(context, data, length, compress);
  return Finish(context, compress);
}

}  // namespace

void Sha256Update(Sha256Context& context, const uint8_t* data, size_t length) {
  Update(context, data, length, ActiveFunction());
}

Bytes Sha256Finish(Sha256Context& context) { return Finish(context, ActiveFunction()); }

Bytes Sha256(const uint8_t* data, size_t length) { return Digest(data, length, ActiveFunction()); }

Bytes Sha256(const Bytes& data) { return Sha256(data.data(), data.size()); }

Bytes Sha256OnPath(Sha256Path path, const uint8_t* data, size_t length) {
  // An unavailable path still gives a correct digest, since FunctionFor falls back to the portable
  // compressor.
  return Digest(data, length, FunctionFor(path));
}
