// SPDX-License-Identifier: GPL-3.0-or-later
#include "crypto/ecdsa.h"

#include <gmp.h>
#include <nettle/dsa.h>
#include <nettle/ecc-curve.h>
#include <nettle/ecc.h>
#include <nettle/ecdsa.h>

#include "crypto/der_cursor.h"
#include "crypto/der_write.h"

namespace {

// Verifies ECDSA signatures with nettle and converts raw r || s signatures to DER. Verification
// checks the key's shape, parses the DER strictly, loads the numbers into GMP values and lets
// nettle test the point and the signature; failure at any step gives false. The conversion goes
// the other way, trimming each half to a minimal INTEGER before wrapping both in a SEQUENCE.
const ecc_curve* NettleCurve(EcCurve curve) {
  switch (curve) {
    case EcCurve::P256: return nettle_get_secp_256r1();
    case EcCurve::P384: return nettle_get_secp_384r1();
    case EcCurve::P521: return nettle_get_secp_521r1();
    case EcCurve::Unknown: break;
  }
  return nullptr;
}

// A positive INTEGER in minimal DER of at most `maxBytes` value bytes.
bool ReadPositive(DerCursor& cursor, size_t maxBytes, DerTlv& out) {
  if (!cursor.Read(der::kInteger, out) || out.length == 0) return false;
  // A set top bit makes a DER INTEGER negative, so a value such as 80 has to arrive as 00 80.
  if ((out.content[0] & 0x80) != 0) return false;                                           // negative
  if (out.length > 1 && out.content[0] == 0 && (out.content[1] & 0x80) == 0) return false;  // not minimal
  // The extra byte leaves room for that leading 00: a P-256 value may take 33 bytes. This bounds
  // only the size; the numeric range is left to ecdsa_verify.
  return out.length <= maxBytes + 1;
}

void Import(mpz_t value, const DerTlv& integer) {
  // The arguments 1, 1, 1, 0 mean most significant word first, words of one byte, big-endian, no
  // unused bits.
  mpz_import(value, static_cast<size_t>(integer.length), 1, 1, 1, 0, integer.content);
}

// Owns the GMP and nettle values of one verification.
struct Verification {
  mpz_t x, y;
  ecc_point point;
  dsa_signature signature;
  explicit Verification(const ecc_curve* curve) {
    mpz_init(x);
    mpz_init(y);
    ecc_point_init(&point, curve);
    dsa_signature_init(&signature);
  }
  // Runs on each return after construction, including the one for a point off the curve, so no
  // exit path needs its own cleanup.
  ~Verification() {
    dsa_signature_clear(&signature);
    ecc_point_clear(&point);
    mpz_clear(y);
    mpz_clear(x);
  }
  // A copy would share the GMP and nettle allocations and clear them twice.
  Verification(const Verification&) = delete;
  Verification& operator=(const Verification&) = delete;
};

void AppendInteger(Bytes& out, const uint8_t* value, size_t length) {
  size_t skip = 0;
  while (skip + 1 < length && value[skip] == 0) ++skip;
  Bytes content;
  content.reserve(length - skip + 1);
  // A zero keeps its last byte. The added 00 keeps a value with its top bit set positive: 00 00 80
  // is trimmed to 80 and written as 02 02 00 80.
  if (length == 0 || (value[skip] & 0x80) != 0) content.push_back(0);
  for (size_t i = skip; i < length; ++i) content.push_back(value[i]);
  DerAppendTlv(out, der::kInteger, content);
}

}  // namespace

bool EcdsaVerifyDigest(EcCurve curve, const Bytes& point, const Bytes& digest, const Bytes& signature) {
  const ecc_curve* ecc = NettleCurve(curve);
  const size_t field = EcFieldBytes(curve);
  // For P-256 the point must have 1 + 2 * 32 = 65 bytes. An unknown curve stops here, before
  // nettle is given a null curve.
  if (ecc == nullptr || point.size() != 1 + 2 * field || point[0] != 0x04 || digest.empty()) return false;
  DerCursor input(signature);
  DerTlv sequence, r, s;
  // AtEnd refuses bytes after the SEQUENCE, and the same test on the inner cursor refuses a third
  // element.
  if (!input.Read(der::kSequence, sequence) || !input.AtEnd()) return false;
  DerCursor inner = input.Inside(sequence);
  if (!ReadPositive(inner, field, r) || !ReadPositive(inner, field, s) || !inner.AtEnd()) return false;
  Verification v(ecc);
  mpz_import(v.x, field, 1, 1, 1, 0, point.data() + 1);
  mpz_import(v.y, field, 1, 1, 1, 0, point.data() + 1 + field);
  if (ecc_point_set(&v.point, v.x, v.y) == 0) return false;  // not on the curve
  Import(v.signature.r, r);
  Import(v.signature.s, s);
  // nettle refuses r or s outside [1, n-1] itself.
  return ecdsa_verify(&v.point, digest.size(), digest.data(), &v.signature) == 1;
}

Bytes EcdsaRawToDer(const Bytes& raw) {
  if (raw.empty() || raw.size() % 2 != 0) return {};
  const size_t half = raw.size() / 2;
  Bytes content;
  AppendInteger(content, raw.data(), half);
  AppendInteger(content, raw.data() + half, half);
  Bytes out;
  DerAppendTlv(out, der::kSequence, content);
  return out;
}

size_t EcdsaMaxDerSize(EcCurve curve) {
  const size_t field = EcFieldBytes(curve);
  if (field == 0) return 0;
  // P-256 gives 35 bytes per integer, 70 of content and 72 in all. P-521 gives 69 and 138, which
  // needs a two-byte length, so 141. Shorter values make a shorter signature.
  const size_t integer = 2 + field + 1;  // tag, length, a leading 00 and the value
  const size_t content = 2 * integer;
  return 1 + (content < 0x80 ? 1 : 2) + content;
}
