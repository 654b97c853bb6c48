// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/digest.h"

#include <cstring>

#include "crypto/sha256.h"
#include "crypto/sha512.h"

namespace {

// Maps object identifiers to hash kinds, computes digests by kind and wraps them for PKCS#1. A
// caller can go from OID bytes to a HashKind, hash its data with DigestOf and pass the result to
// DigestInfoFor. HashKind::Unknown is the failure value along that path: an unlisted OID yields
// it, and its digest and DigestInfo are empty. The tables are constant, so calls share no changing
// state.
struct HashOid {
  HashKind kind;
  // The short SHA-1 OID fills 5 of the 9 bytes; this count keeps the zero-filled rest out of the
  // comparison.
  uint8_t length;
  uint8_t bytes[9];
};

// NIST hash OIDs (RFC 5754 2), SHA-1 (RFC 3370 2.1) and the PKCS#1 signature
// algorithms that name their hash (RFC 8017 A.2.4).
constexpr HashOid kOids[] = {
    {HashKind::Sha256, 9, {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01}},
    {HashKind::Sha384, 9, {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02}},
    {HashKind::Sha512, 9, {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03}},
    {HashKind::Sha1, 5, {0x2B, 0x0E, 0x03, 0x02, 0x1A}},
    {HashKind::Sha1, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x05}},
    {HashKind::Sha256, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0B}},
    {HashKind::Sha384, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0C}},
    {HashKind::Sha512, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0D}},
};

// RFC 8017 9.2 note 1: DigestInfo up to the digest (AlgorithmIdentifier with NULL).
const Bytes& PrefixFor(HashKind kind) {
  // The lengths in each prefix already count the digest that follows. Here 0x21 = 33 is 11 bytes
  // of AlgorithmIdentifier, 2 of OCTET STRING header and 20 of digest.
  static const Bytes kSha1 = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E,
                              0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14};
  static const Bytes kSha256 = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
  static const Bytes kSha384 = {0x30, 0x41, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                0x65, 0x03, 0x04, 0x02, 0x02, 0x05, 0x00, 0x04, 0x30};
  static const Bytes kSha512 = {0x30, 0x51, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04, 0x40};
  // Static because the function returns a reference, which must outlive the call.
  static const Bytes kNone;
  switch (kind) {
    case HashKind::Sha1: return kSha1;
    case HashKind::Sha256: return kSha256;
    case HashKind::Sha384: return kSha384;
    case HashKind::Sha512: return kSha512;
    case HashKind::Unknown: break;
  }
  return kNone;
}

}  // namespace

HashKind HashFromOid(const uint8_t* oid, size_t length) {
  if (oid == nullptr) return HashKind::Unknown;
  for (const HashOid& known : kOids) {
    // The length test comes first, so memcmp never reads past the 9 table bytes, whatever length
    // the caller passes.
    if (known.length == length && std::memcmp(known.bytes, oid, length) == 0) return known.kind;
  }
  return HashKind::Unknown;
}

const char* HashName(HashKind kind) {
  switch (kind) {
    case HashKind::Sha1: return "SHA-1";
    case HashKind::Sha256: return "SHA-256";
    case HashKind::Sha384: return "SHA-384";
    case HashKind::Sha512: return "SHA-512";
    case HashKind::Unknown: break;
  }
  return "desconocido";
}

// Feeding the parts one after another gives the digest of their concatenation: "ab" then "c"
// hashes like "abc", without building a joined buffer.
Bytes DigestOf(HashKind kind, std::span<const std::span<const uint8_t>> parts) {
  switch (kind) {
    case HashKind::Sha256: {
      Sha256Context context;
      Sha256Init(context);
      for (const auto& part : parts) Sha256Update(context, part.data(), part.size());
      return Sha256Finish(context);
    }
    case HashKind::Sha384:
    // Both kinds share one context type and differ only in the Init call, so the context itself
    // carries which variant Sha512Finish completes.
    case HashKind::Sha512: {
      Sha512Context context;
      if (kind == HashKind::Sha384) {
        Sha384Init(context);
      } else {
        Sha512Init(context);
      }
      for (const auto& part : parts) Sha512Update(context, part.data(), part.size());
      return Sha512Finish(context);
    }
    case HashKind::Sha1: {
      Sha1Context context;
      Sha1Init(context);
      for (const auto& part : parts) Sha1Update(context, part.data(), part.size());
      return Sha1Finish(context);
    }
    case HashKind::Unknown: break;
  }
  return {};
}

Bytes DigestOf(HashKind kind, const uint8_t* data, size_t length) {
  // The outer span points at this local, which lives until the call below has returned.
  const std::span<const uint8_t> one(data, length);
  return DigestOf(kind, std::span<const std::span<const uint8_t>>(&one, 1));
}

Bytes DigestInfoFor(HashKind kind, const Bytes& digest) {
  // A copy, so appending leaves the shared static prefix untouched. The digest must come from the
  // same kind, since its length is fixed in the prefix and not checked here.
  Bytes out = PrefixFor(kind);
  if (out.empty()) return out;
  out.insert(out.end(), digest.begin(), digest.end());
  return out;
}
