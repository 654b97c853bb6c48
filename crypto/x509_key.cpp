// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 5280 4.1 SubjectPublicKeyInfo ::= SEQUENCE { algorithm, subjectPublicKey BIT STRING }
// RFC 8017 A.1.1 RSAPublicKey ::= SEQUENCE { modulus INTEGER, publicExponent INTEGER }
#include "crypto/x509.h"
#include "crypto/x509_internal.h"

using namespace x509;

namespace {

constexpr int kElementsUpToKeyInfo = 5;  // signature, issuer, validity, subject, key info

Bytes StripLeadingZeros(const DerTlv& integer) {
  size_t skip = 0;
  while (skip + 1 < integer.length && integer.content[skip] == 0) ++skip;
  return Bytes(integer.content + skip, integer.content + integer.length);
}

bool Read(const Bytes& der, size_t& pos, DerTlv& out, uint8_t tag) {
  return ReadTlv(der.data(), der.size(), pos, out) && (tag == 0 || out.tag == tag);
}

// Position of the subjectPublicKeyInfo's content.
bool FindKeyInfo(const Bytes& der, size_t& pos) {
  DerTlv element;
  pos = 0;
  if (!Read(der, pos, element, der::kSequence)) return false;
  pos = DerContentOffset(element);
  if (!Read(der, pos, element, der::kSequence)) return false;
  pos = DerContentOffset(element);
  if (!Read(der, pos, element, 0)) return false;
  if (element.tag == kTagExplicitVersion && !Read(der, pos, element, 0)) return false;
  if (element.tag != der::kInteger) return false;
  for (int i = 0; i < kElementsUpToKeyInfo; ++i) {
    if (!Read(der, pos, element, 0)) return false;
  }
  if (element.tag != der::kSequence) return false;
  pos = DerContentOffset(element);
  return true;
}

bool ReadRsaKey(const Bytes& der, Bytes& modulus, Bytes& exponent) {
  size_t pos = 0;
  DerTlv element, n, e;
  if (!FindKeyInfo(der, pos)) return false;
  if (!Read(der, pos, element, der::kSequence)) return false;  // algorithm, not examined
  if (!Read(der, pos, element, der::kBitString) || element.length < 2) return false;
  pos = DerContentOffset(element) + 1;  // past the unused-bits byte
  if (!Read(der, pos, element, der::kSequence)) return false;
  pos = DerContentOffset(element);
  if (!Read(der, pos, n, der::kInteger) || n.length < 1) return false;
  if (!Read(der, pos, e, der::kInteger) || e.length < 1) return false;
  modulus = StripLeadingZeros(n);
  exponent = StripLeadingZeros(e);
  return true;
}

}  // namespace

bool ExtractRsaPublicKey(const Bytes& der, Bytes& modulus, Bytes& exponent) {
  modulus.clear();
  exponent.clear();
  if (der.size() < kMinCertificateBytes) return false;
  if (ReadRsaKey(der, modulus, exponent) && !modulus.empty() && !exponent.empty()) return true;
  modulus.clear();
  exponent.clear();
  return false;
}
