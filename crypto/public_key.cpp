// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/public_key.h"

#include "crypto/der_cursor.h"
#include "crypto/oids.h"

namespace {

// Reads RSA and elliptic-curve public keys out of DER and answers questions about curves and
// modulus size. The outer structure gives an algorithm identifier and a bit string; the identifier
// decides whether the bits are parsed as an RSA key or taken as an uncompressed point. For a curve
// key, the OID picks the curve, the curve fixes the coordinate size, and that size fixes the only
// accepted point length. An unrecognised curve has size 0, which callers treat as a refusal.
Bytes StripLeadingZeros(const DerTlv& integer) {
  size_t skip = 0;
  while (skip + 1 < integer.length && integer.content[skip] == 0) ++skip;
  return Bytes(integer.content + skip, integer.content + integer.length);
}

// RSAPublicKey ::= SEQUENCE { modulus INTEGER, publicExponent INTEGER }
bool ReadRsa(const uint8_t* key, size_t length, PublicKey& out) {
  DerCursor outer(key, length);
  DerTlv sequence, n, e;
  if (!outer.Read(der::kSequence, sequence)) return false;
  DerCursor inner = outer.Inside(sequence);
  if (!inner.Read(der::kInteger, n) || !inner.Read(der::kInteger, e)) return false;
  // The lengths are tested before content[0] is read. A set top bit would make the modulus
  // negative.
  if (n.length < 1 || e.length < 1 || (n.content[0] & 0x80) != 0) return false;
  // DER puts 00 before a modulus whose top bit is set. Without stripping it, a 2048-bit modulus
  // would have 257 bytes and not match the length of a 256-byte signature.
  out.modulus = StripLeadingZeros(n);
  out.exponent = StripLeadingZeros(e);
  out.kind = KeyKind::Rsa;
  return true;
}

}  // namespace

size_t EcFieldBytes(EcCurve curve) {
  switch (curve) {
    case EcCurve::P256: return 32;
    case EcCurve::P384: return 48;
    // 521 bits do not fill whole bytes: 65 bytes hold 520, so 66 are needed.
    case EcCurve::P521: return 66;
    case EcCurve::Unknown: break;
  }
  return 0;
}

const char* EcCurveName(EcCurve curve) {
  switch (curve) {
    case EcCurve::P256: return "P-256";
    case EcCurve::P384: return "P-384";
    case EcCurve::P521: return "P-521";
    case EcCurve::Unknown: break;
  }
  return "?";
}

EcCurve EcCurveFromOid(const uint8_t* oid, size_t length) {
  if (oid == nullptr) return EcCurve::Unknown;
  // IsOid compares whole elements, so the bare content bytes are wrapped in one carrying the OID
  // tag.
  DerTlv element;
  element.tag = der::kOid;
  element.content = oid;
  element.length = length;
  if (IsOid(element, oid::kSecp256r1)) return EcCurve::P256;
  if (IsOid(element, oid::kSecp384r1)) return EcCurve::P384;
  if (IsOid(element, oid::kSecp521r1)) return EcCurve::P521;
  return EcCurve::Unknown;
}

size_t RsaModulusBits(const Bytes& modulus) {
  size_t i = 0;
  while (i < modulus.size() && modulus[i] == 0) ++i;
  if (i == modulus.size()) return 0;
  size_t bits = (modulus.size() - i) * 8;
  // The byte is not zero, so the shift reaches a set top bit and the loop ends. For 01 00 01 the
  // count starts at 24 and drops by 7 to 17.
  for (uint8_t top = modulus[i]; (top & 0x80) == 0; top = static_cast<uint8_t>(top << 1)) --bits;
  return bits;
}

// SubjectPublicKeyInfo ::= SEQUENCE { algorithm AlgorithmIdentifier, subjectPublicKey BIT STRING }
bool ReadSubjectPublicKeyInfo(const uint8_t* data, size_t length, PublicKey& out) {
  // Cleared first, so that a failed call does not leave an earlier key in `out`.
  out = PublicKey{};
  if (data == nullptr) return false;
  DerCursor input(data, length);
  DerTlv info, algorithm, id, parameters, key;
  if (!input.Read(der::kSequence, info)) return false;
  DerCursor parts = input.Inside(info);
  if (!parts.Read(der::kSequence, algorithm) || !parts.Read(der::kBitString, key)) return false;
  // The first content byte of a BIT STRING counts the unused bits at its end. It must be 0, and at
  // least one key byte must follow.
  if (key.length < 2 || key.content[0] != 0) return false;  // whole bytes only
  const uint8_t* bits = key.content + 1;
  const size_t bitsLength = static_cast<size_t>(key.length - 1);
  DerCursor identifier = parts.Inside(algorithm);
  if (!identifier.Read(der::kOid, id)) return false;
  // Both identifiers give KeyKind::Rsa and their parameters are not read, so `out` does not tell
  // which one was present.
  if (IsOid(id, oid::kRsaEncryption) || IsOid(id, oid::kRsaPss)) {
    if (ReadRsa(bits, bitsLength, out)) return true;
    out = PublicKey{};
    return false;
  }
  if (!IsOid(id, oid::kEcPublicKey) || !identifier.Read(der::kOid, parameters)) return false;
  const EcCurve curve = EcCurveFromOid(parameters.content, static_cast<size_t>(parameters.length));
  const size_t field = EcFieldBytes(curve);
  // 04 marks an uncompressed point. For P-384 the length must be 1 + 2 * 48 = 97.
  if (field == 0 || bitsLength != 1 + 2 * field || bits[0] != 0x04) return false;
  out.kind = KeyKind::Ec;
  out.curve = curve;
  out.point.assign(bits, bits + bitsLength);
  return true;
}
