// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The public key of a certificate or of a bare SubjectPublicKeyInfo
// (RFC 5280 4.1, RFC 8017 A.1.1, RFC 5480 2): RSA or elliptic-curve.
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

enum class KeyKind { Unknown, Rsa, Ec };
enum class EcCurve { Unknown, P256, P384, P521 };

struct PublicKey {
  KeyKind kind = KeyKind::Unknown;
  // RSA: big-endian, leading zero bytes stripped.
  Bytes modulus;
  Bytes exponent;
  // EC: the named curve and the uncompressed point 04 || X || Y, each
  // coordinate as long as the curve's field (compressed points are refused).
  EcCurve curve = EcCurve::Unknown;
  Bytes point;
};

// The SubjectPublicKeyInfo element at `data` (tag to end). False for
// malformed input, other algorithms and curves, and compressed EC points.
bool ReadSubjectPublicKeyInfo(const uint8_t* data, size_t length, PublicKey& out);
// The same for the key of a certificate.
bool ExtractPublicKey(const Bytes& certificateDer, PublicKey& out);

// Bytes of one coordinate (and of r and s in a signature): 32, 48, 66; 0 for
// Unknown.
size_t EcFieldBytes(EcCurve curve);
// "P-256", "P-384", "P-521"; "?" for Unknown.
const char* EcCurveName(EcCurve curve);
// The curve of a namedCurve OID's content bytes.
EcCurve EcCurveFromOid(const uint8_t* oid, size_t length);
// Bits of an RSA modulus (big-endian, leading zeros allowed).
size_t RsaModulusBits(const Bytes& modulus);
