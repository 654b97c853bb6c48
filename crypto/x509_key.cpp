// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 5280 4.1 SubjectPublicKeyInfo ::= SEQUENCE { algorithm, subjectPublicKey BIT STRING }
// RFC 8017 A.1.1 RSAPublicKey ::= SEQUENCE { modulus INTEGER, publicExponent INTEGER }
#include "crypto/der_cursor.h"
#include "crypto/public_key.h"
#include "crypto/x509.h"
#include "crypto/x509_internal.h"

using namespace x509;

namespace {

// Counted from just after the serial number, so the last element read is the key info.
constexpr int kElementsUpToKeyInfo = 5;  // signature, issuer, validity, subject, key info

// DER puts a 00 before a positive INTEGER whose top bit is set: 00 C3 5A becomes C3 5A. The loop
// stops one byte short of the end, so zero itself, 00, stays one byte.
Bytes StripLeadingZeros(const DerTlv& integer) {
  size_t skip = 0;
  while (skip + 1 < integer.length && integer.content[skip] == 0) ++skip;
  return Bytes(integer.content + skip, integer.content + integer.length);
}

// The subjectPublicKeyInfo's content; `whole` is the element itself.
bool FindKeyInfo(const Bytes& der, DerCursor& keyInfo, Bytes* whole = nullptr) {
  DerCursor input(der);
  DerTlv element;
  if (!input.Read(der::kSequence, element)) return false;
  DerCursor certificate = input.Inside(element);
  if (!certificate.Read(der::kSequence, element)) return false;
  DerCursor tbs = certificate.Inside(element);
  // The optional version has to go before the fixed count of elements starts, or the count would
  // end one element early.
  tbs.SkipOptional(kTagExplicitVersion);
  if (!tbs.Read(der::kInteger, element)) return false;
  for (int i = 0; i < kElementsUpToKeyInfo; ++i) {
    if (!tbs.ReadAny(element)) return false;
  }
  // The four elements before it are passed whatever their tags; only the key info's own tag is
  // checked.
  if (element.tag != der::kSequence) return false;
  keyInfo = tbs.Inside(element);
  // Tag and length included, as ExtractPublicKey hands the entire element on.
  if (whole != nullptr) *whole = tbs.Whole(element);
  return true;
}

bool ReadRsaKey(const Bytes& der, Bytes& modulus, Bytes& exponent) {
  // This starting value is only a placeholder; FindKeyInfo replaces it before anything is read
  // from it.
  DerCursor keyInfo(der);
  DerTlv element, n, e;
  if (!FindKeyInfo(der, keyInfo)) return false;
  if (!keyInfo.Read(der::kSequence, element)) return false;  // algorithm, not examined
  // At least one key byte must follow the unused-bits byte, which also keeps the `length - 1`
  // below above zero.
  if (!keyInfo.Read(der::kBitString, element) || element.length < 2) return false;
  // Past the unused-bits byte.
  DerCursor bits(element.content + 1, static_cast<size_t>(element.length - 1));
  // Elliptic-curve keys drop out here: their bits hold a point starting with 02, 03 or 04, not a
  // SEQUENCE.
  if (!bits.Read(der::kSequence, element)) return false;
  DerCursor key = bits.Inside(element);
  if (!key.Read(der::kInteger, n) || n.length < 1) return false;
  if (!key.Read(der::kInteger, e) || e.length < 1) return false;
  // Both integers have been read by now, so the outputs are written together or not at all.
  modulus = StripLeadingZeros(n);
  exponent = StripLeadingZeros(e);
  return true;
}

}  // namespace

// `der` must be a different object from both outputs, which are emptied before it is read.
bool ExtractRsaPublicKey(const Bytes& der, Bytes& modulus, Bytes& exponent) {
  modulus.clear();
  exponent.clear();
  if (der.size() < kMinCertificateBytes) return false;
  if (ReadRsaKey(der, modulus, exponent) && !modulus.empty() && !exponent.empty()) return true;
  modulus.clear();
  exponent.clear();
  return false;
}

// Resets `out`, locates the key info and leaves the recognition of the key type to
// ReadSubjectPublicKeyInfo. Unlike ExtractRsaPublicKey, it does not go into the key bits itself.
bool ExtractPublicKey(const Bytes& certificateDer, PublicKey& out) {
  out = PublicKey{};
  DerCursor keyInfo(certificateDer);
  Bytes whole;
  if (certificateDer.size() < kMinCertificateBytes || !FindKeyInfo(certificateDer, keyInfo, &whole))
    return false;
  return ReadSubjectPublicKeyInfo(whole.data(), whole.size(), out);
}
