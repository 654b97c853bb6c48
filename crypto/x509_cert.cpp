// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 5280 section 4.1:
//   Certificate ::= SEQUENCE { tbsCertificate, signatureAlgorithm, signatureValue }
//   TBSCertificate ::= SEQUENCE { [0] version OPTIONAL, serialNumber, signature,
//       issuer, validity, subject, subjectPublicKeyInfo, ..., [3] extensions }
// Every read is made against the whole input with absolute positions.
#include <algorithm>

#include "crypto/hex.h"
#include "crypto/x509.h"
#include "crypto/x509_internal.h"

using namespace x509;

namespace {

// RFC 5280 4.2.1.9 / 4.2.1.3 under id-ce (2.5.29 = 55 1D).
constexpr uint8_t kOidBasicConstraints[3] = {0x55, 0x1D, 0x13};
constexpr uint8_t kOidKeyUsage[3] = {0x55, 0x1D, 0x0F};
constexpr uint8_t kOidExtKeyUsage[3] = {0x55, 0x1D, 0x25};  // 4.2.1.12
constexpr uint8_t kNonRepudiationBit = 0x40;                // KeyUsage named bit 1
// id-kp-timeStamping 1.3.6.1.5.5.7.3.8 (RFC 5280 4.2.1.12).
constexpr uint8_t kOidTimeStamping[8] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x08};
constexpr uint8_t kDigitalSignatureBit = 0x80;  // KeyUsage named bit 0

struct Reader {
  const uint8_t* data;
  size_t length;
  // Reads at `pos` and requires `tag` (any tag when `tag` is 0).
  bool Read(size_t& pos, DerTlv& out, uint8_t tag = 0) const {
    return ReadTlv(data, length, pos, out) && (tag == 0 || out.tag == tag);
  }
};

bool SameOid(const DerTlv& oid, const uint8_t (&expected)[3]) {
  return oid.length == 3 && oid.content[0] == expected[0] && oid.content[1] == expected[1] &&
         oid.content[2] == expected[2];
}

// BasicConstraints ::= SEQUENCE { cA BOOLEAN DEFAULT FALSE, ... }
void ReadBasicConstraints(const Reader& r, const DerTlv& octets, CertInfo& out) {
  size_t pos = DerContentOffset(octets);
  DerTlv sequence, first;
  if (!r.Read(pos, sequence, der::kSequence)) return;
  pos = DerContentOffset(sequence);
  if (r.Read(pos, first, der::kBoolean) && first.length >= 1) out.isCa = first.content[0] != 0;
}

// KeyUsage ::= BIT STRING; first content byte is the count of unused bits.
void ReadKeyUsage(const Reader& r, const DerTlv& octets, CertInfo& out) {
  size_t pos = DerContentOffset(octets);
  DerTlv bits;
  if (!r.Read(pos, bits, der::kBitString) || bits.length < 2) return;
  const int64_t bitCount = static_cast<int64_t>(bits.length - 1) * 8 - bits.content[0];
  out.hasKeyUsage = true;
  if (bitCount >= 1) out.digitalSignature = (bits.content[1] & kDigitalSignatureBit) != 0;
  if (bitCount >= 2) out.nonRepudiation = (bits.content[1] & kNonRepudiationBit) != 0;
}

// ExtKeyUsageSyntax ::= SEQUENCE SIZE (1..MAX) OF KeyPurposeId (OID)
bool HasTimeStampingPurpose(const Reader& r, const DerTlv& octets) {
  size_t pos = DerContentOffset(octets);
  DerTlv sequence, purpose;
  if (!r.Read(pos, sequence, der::kSequence)) return false;
  pos = DerContentOffset(sequence);
  while (pos < sequence.end && r.Read(pos, purpose, der::kOid)) {
    if (purpose.length == sizeof kOidTimeStamping &&
        std::equal(purpose.content, purpose.content + purpose.length, kOidTimeStamping)) {
      return true;
    }
  }
  return false;
}

// Extension ::= SEQUENCE { extnID OID, critical BOOLEAN DEFAULT FALSE, extnValue OCTET STRING }
void ReadExtension(const Reader& r, const DerTlv& extension, CertInfo& out) {
  size_t pos = DerContentOffset(extension);
  DerTlv oid, value;
  if (!r.Read(pos, oid, der::kOid) || !r.Read(pos, value)) return;
  bool critical = false;
  if (value.tag == der::kBoolean) {
    critical = value.length == 1 && value.content[0] != 0;
    if (!r.Read(pos, value)) return;
  }
  if (value.tag != der::kOctetString) return;
  if (SameOid(oid, kOidBasicConstraints)) ReadBasicConstraints(r, value, out);
  if (SameOid(oid, kOidKeyUsage)) ReadKeyUsage(r, value, out);
  if (SameOid(oid, kOidExtKeyUsage)) out.timeStamping = critical && HasTimeStampingPurpose(r, value);
}

void ReadExtensions(const Reader& r, const DerTlv& explicitTag, CertInfo& out) {
  size_t pos = DerContentOffset(explicitTag);
  DerTlv list, extension;
  if (!r.Read(pos, list, der::kSequence)) return;
  pos = DerContentOffset(list);
  while (pos < list.end && r.Read(pos, extension)) {
    if (extension.tag == der::kSequence) ReadExtension(r, extension, out);
  }
}

void ReadValidity(const Reader& r, const DerTlv& validity, CertInfo& out, bool& ok) {
  size_t pos = DerContentOffset(validity);
  DerTlv notBefore, notAfter;
  ok = r.Read(pos, notBefore);
  if (ok && pos < validity.end && r.Read(pos, notAfter)) {
    out.notBefore = ParseTime(notBefore);
    out.notAfter = ParseTime(notAfter);
  }
}

// issuer .. subjectPublicKeyInfo, starting at the signature AlgorithmIdentifier.
bool ReadNamesAndKey(const Reader& r, size_t& pos, CertInfo& out) {
  DerTlv element;
  if (!r.Read(pos, element, der::kSequence)) return false;  // signature algorithm
  if (!r.Read(pos, element, der::kSequence)) return false;  // issuer
  auto issuer = ParseName(element.content, static_cast<size_t>(element.length));
  out.issuerDn = JoinName(issuer);
  out.issuerName = CommonName(issuer);
  if (!r.Read(pos, element, der::kSequence)) return false;  // validity
  bool validityOk = false;
  ReadValidity(r, element, out, validityOk);
  if (!validityOk) return false;
  if (!r.Read(pos, element, der::kSequence)) return false;  // subject
  auto subject = ParseName(element.content, static_cast<size_t>(element.length));
  out.subjectDn = JoinName(subject);
  out.subjectName = CommonName(subject);
  if (out.subjectName.empty()) out.subjectName = out.subjectDn;
  return r.Read(pos, element, der::kSequence) && !out.subjectDn.empty();  // key info
}

}  // namespace

bool ParseCertificate(const uint8_t* data, size_t length, CertInfo& out) {
  out = CertInfo{};
  if (data == nullptr || length < kMinCertificateBytes) return false;
  const Reader r{data, length};
  size_t pos = 0;
  DerTlv certificate, tbs, element;
  if (!r.Read(pos, certificate, der::kSequence)) return false;
  pos = DerContentOffset(certificate);
  if (!r.Read(pos, tbs, der::kSequence)) return false;
  pos = DerContentOffset(tbs);
  if (!r.Read(pos, element)) return false;
  if (element.tag == kTagExplicitVersion && !r.Read(pos, element)) return false;
  if (element.tag != der::kInteger) return false;
  out.serialHex = HexEncode(element.content, static_cast<size_t>(element.length));
  if (!ReadNamesAndKey(r, pos, out)) return false;
  while (pos < tbs.end && r.Read(pos, element)) {
    if (element.tag == kTagExplicitExtensions) ReadExtensions(r, element, out);
  }
  out.der.assign(data, data + certificate.end);
  out.valid = true;
  return true;
}

bool ParseCertificate(const Bytes& data, CertInfo& out) {
  return ParseCertificate(data.empty() ? nullptr : data.data(), data.size(), out);
}
