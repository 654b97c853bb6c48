// SPDX-License-Identifier: GPL-3.0-or-later
// The parsers of a signature's parts on any bytes: a SubjectPublicKeyInfo,
// a certificate's key, an AlgorithmIdentifier, and an ECDSA signature (DER)
// checked against a fixed P-256 point and digest.
#include <cstddef>
#include <cstdint>

#include "crypto/ecdsa.h"
#include "crypto/public_key.h"
#include "crypto/signature_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PublicKey key;
  if (ReadSubjectPublicKeyInfo(data, size, key)) {
    if (key.kind == KeyKind::Ec && key.point.size() != 1 + 2 * EcFieldBytes(key.curve)) __builtin_trap();
    if (key.kind == KeyKind::Rsa && (key.modulus.empty() || key.exponent.empty())) __builtin_trap();
  }
  const Bytes bytes(data, data + size);
  if (ExtractPublicKey(bytes, key) && key.kind == KeyKind::Unknown) __builtin_trap();
  SignatureAlgorithm algorithm;
  if (ReadSignatureAlgorithm(data, size, algorithm) && algorithm.scheme == SignatureScheme::Unknown)
    __builtin_trap();
  // The generator point of P-256: a valid key whose signatures the input cannot forge.
  static const Bytes kPoint = [] {
    Bytes p = {0x04};
    const uint8_t x[] = {0x6B, 0x17, 0xD1, 0xF2, 0xE1, 0x2C, 0x42, 0x47, 0xF8, 0xBC, 0xE6,
                         0xE5, 0x63, 0xA4, 0x40, 0xF2, 0x77, 0x03, 0x7D, 0x81, 0x2D, 0xEB,
                         0x33, 0xA0, 0xF4, 0xA1, 0x39, 0x45, 0xD8, 0x98, 0xC2, 0x96};
    const uint8_t y[] = {0x4F, 0xE3, 0x42, 0xE2, 0xFE, 0x1A, 0x7F, 0x9B, 0x8E, 0xE7, 0xEB,
                         0x4A, 0x7C, 0x0F, 0x9E, 0x16, 0x2B, 0xCE, 0x33, 0x57, 0x6B, 0x31,
                         0x5E, 0xCE, 0xCB, 0xB6, 0x40, 0x68, 0x37, 0xBF, 0x51, 0xF5};
    p.insert(p.end(), x, x + sizeof x);
    p.insert(p.end(), y, y + sizeof y);
    return p;
  }();
  const Bytes digest(32, 0x5A);
  EcdsaVerifyDigest(EcCurve::P256, kPoint, digest, bytes);
  const Bytes der = EcdsaRawToDer(bytes);
  if (!bytes.empty() && bytes.size() % 2 == 0 && der.empty()) __builtin_trap();
  return 0;
}
