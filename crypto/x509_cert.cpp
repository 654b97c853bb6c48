// SPDX-License-Identifier: GPL-3.0-or-later
// RFC 5280 section 4.1:
//   Certificate ::= SEQUENCE { tbsCertificate, signatureAlgorithm, signatureValue }
//   TBSCertificate ::= SEQUENCE { [0] version OPTIONAL, serialNumber, signature,
//       issuer, validity, subject, subjectPublicKeyInfo, ..., [3] extensions }
#include "crypto/der_cursor.h"
#include "crypto/hex.h"
#include "crypto/x509.h"
#include "crypto/x509_internal.h"

using namespace x509;

namespace {

// RFC 5280 4.2.1.9 / 4.2.1.3 under id-ce (2.5.29 = 55 1D).
constexpr uint8_t kOidBasicConstraints[3] = {0x55, 0x1D, 0x13};
constexpr uint8_t kOidKeyUsage[3] = {0x55, 0x1D, 0x0F};
constexpr uint8_t kOidExtKeyUsage[3] = {0x55, 0x1D, 0x25};  // 4.2.1.12
// Named bits count from the most significant bit of the first byte, so bit 1 is 0x40 and bit 0 is
// 0x80.
constexpr uint8_t kNonRepudiationBit = 0x40;                // KeyUsage named bit 1
// id-kp-timeStamping 1.3.6.1.5.5.7.3.8 (RFC 5280 4.2.1.12).
constexpr uint8_t kOidTimeStamping[8] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x08};
constexpr uint8_t kDigitalSignatureBit = 0x80;  // KeyUsage named bit 0

// BasicConstraints ::= SEQUENCE { cA BOOLEAN DEFAULT FALSE, ... }
void ReadBasicConstraints(DerCursor value, CertInfo& out) {
  // An absent cA leaves isCa at the false that ParseCertificate's reset gave it, which is the
  // DEFAULT FALSE of the syntax.
  DerTlv sequence, first;
  if (!value.Read(der::kSequence, sequence)) return;
  DerCursor inside = value.Inside(sequence);
  // The length test must come before content[0] is read. Any non-zero byte counts as TRUE, not
  // just DER's FF.
  if (inside.Read(der::kBoolean, first) && first.length >= 1) out.isCa = first.content[0] != 0;
}

// KeyUsage ::= BIT STRING; first content byte is the count of unused bits.
void ReadKeyUsage(DerCursor value, CertInfo& out) {
  DerTlv bits;
  // A BIT STRING of one byte carries the unused-bits count and no bits; it is treated as if the
  // extension were absent.
  if (!value.Read(der::kBitString, bits) || bits.length < 2) return;
  // Content 06 C0 gives (2 - 1) * 8 - 6 = 2 bits, so both flags are read; 07 80 gives 1, so only
  // digitalSignature is. The arithmetic is signed so that an unused count above 8 with one data
  // byte goes negative and fails both tests below instead of wrapping.
  const int64_t bitCount = static_cast<int64_t>(bits.length - 1) * 8 - bits.content[0];
  out.hasKeyUsage = true;
  if (bitCount >= 1) out.digitalSignature = (bits.content[1] & kDigitalSignatureBit) != 0;
  if (bitCount >= 2) out.nonRepudiation = (bits.content[1] & kNonRepudiationBit) != 0;
}

// ExtKeyUsageSyntax ::= SEQUENCE SIZE (1..MAX) OF KeyPurposeId (OID)
bool HasTimeStampingPurpose(DerCursor value) {
  DerTlv sequence, purpose;
  if (!value.Read(der::kSequence, sequence)) return false;
  // The list ends at the first element that is not an OID; purposes after it are not looked at.
  for (DerCursor purposes = value.Inside(sequence); !purposes.AtEnd() && purposes.Read(der::kOid, purpose);) {
    if (IsOid(purpose, kOidTimeStamping)) return true;
  }
  return false;
}

// Extension ::= SEQUENCE { extnID OID, critical BOOLEAN DEFAULT FALSE, extnValue OCTET STRING }
void ReadExtension(DerCursor extension, CertInfo& out) {
  // The cursor is a copy, so giving up early here does not disturb the caller's walk over the
  // list.
  DerTlv oid, flag, value;
  if (!extension.Read(der::kOid, oid)) return;
  // The flag is left out when FALSE, so its absence is normal and means not critical. The length
  // is tested before the byte is read.
  const bool critical =
      extension.ReadOptional(der::kBoolean, flag) && flag.length == 1 && flag.content[0] != 0;
  if (!extension.Read(der::kOctetString, value)) return;
  // The OCTET STRING wraps another DER element; the readers below get a cursor over its content,
  // not over the wrapper.
  const DerCursor inside = extension.Inside(value);
  if (IsOid(oid, kOidBasicConstraints)) ReadBasicConstraints(inside, out);
  if (IsOid(oid, kOidKeyUsage)) ReadKeyUsage(inside, out);
  // Assigned rather than or-ed: if the extension is repeated, the last one decides. Both
  // conditions must hold in the same extension.
  if (IsOid(oid, kOidExtKeyUsage)) out.timeStamping = critical && HasTimeStampingPurpose(inside);
}

void ReadExtensions(DerCursor explicitTag, CertInfo& out) {
  DerTlv list, extension;
  if (!explicitTag.Read(der::kSequence, list)) return;
  // An unreadable element ends the walk but keeps what was already found, and the certificate
  // parse goes on.
  for (DerCursor extensions = explicitTag.Inside(list);
       !extensions.AtEnd() && extensions.ReadAny(extension);) {
    if (extension.tag == der::kSequence) ReadExtension(extensions.Inside(extension), out);
  }
}

// `ok` tells only whether a first time element could be read. When the second is missing, `ok`
// stays true and both dates stay 0, the value for unknown.
void ReadValidity(DerCursor validity, CertInfo& out, bool& ok) {
  DerTlv notBefore, notAfter;
  ok = validity.ReadAny(notBefore);
  if (ok && !validity.AtEnd() && validity.ReadAny(notAfter)) {
    out.notBefore = ParseTime(notBefore);
    out.notAfter = ParseTime(notAfter);
  }
}

// issuer .. subjectPublicKeyInfo, starting at the signature AlgorithmIdentifier.
bool ReadNamesAndKey(DerCursor& tbs, CertInfo& out) {
  // The cursor is taken by reference so that ParseCertificate can go on with whatever follows the
  // key info. `element` is reused for each field, so each must be turned into text before the next
  // Read.
  DerTlv element;
  if (!tbs.Read(der::kSequence, element)) return false;  // signature algorithm
  if (!tbs.Read(der::kSequence, element)) return false;  // issuer
  auto issuer = ParseName(element.content, static_cast<size_t>(element.length));
  out.issuerDn = JoinName(issuer);
  out.issuerName = CommonName(issuer);
  if (!tbs.Read(der::kSequence, element)) return false;  // validity
  bool validityOk = false;
  ReadValidity(tbs.Inside(element), out, validityOk);
  if (!validityOk) return false;
  if (!tbs.Read(der::kSequence, element)) return false;  // subject
  auto subject = ParseName(element.content, static_cast<size_t>(element.length));
  out.subjectDn = JoinName(subject);
  out.subjectName = CommonName(subject);
  // A subject with only C=ES and OU=Test is shown as "C=ES, OU=Test". The issuer gets no such
  // fallback.
  if (out.subjectName.empty()) out.subjectName = out.subjectDn;
  // The key info only has to be present; its content is read later by the functions in
  // x509_key.cpp. A subject without a single attribute fails the whole parse.
  return tbs.Read(der::kSequence, element) && !out.subjectDn.empty();  // key info
}

}  // namespace

// The reset comes first, so `data` must not point into `out.der`, whose buffer it releases. After
// a failure some names may be filled in, but `valid` is false and `der` is empty, so callers must
// test the result.
bool ParseCertificate(const uint8_t* data, size_t length, CertInfo& out) {
  out = CertInfo{};
  if (data == nullptr || length < kMinCertificateBytes) return false;
  DerCursor input(data, length);
  DerTlv certificate, tbsElement, element;
  if (!input.Read(der::kSequence, certificate)) return false;
  DerCursor outer = input.Inside(certificate);
  if (!outer.Read(der::kSequence, tbsElement)) return false;
  DerCursor tbs = outer.Inside(tbsElement);
  // Version 1 certificates leave this field out; the cursor then already stands at the serial
  // number.
  tbs.SkipOptional(kTagExplicitVersion);
  if (!tbs.Read(der::kInteger, element)) return false;
  out.serialHex = HexEncode(element.content, static_cast<size_t>(element.length));
  if (!ReadNamesAndKey(tbs, out)) return false;
  // The optional fields before the extensions, such as the unique identifiers, are stepped over by
  // tag. Running into an unreadable element here does not fail the parse.
  while (!tbs.AtEnd() && tbs.ReadAny(element)) {
    if (element.tag == kTagExplicitExtensions) ReadExtensions(tbs.Inside(element), out);
  }
  // `certificate.end` counts from `data`, so trailing bytes are dropped: a 900-byte element in a
  // 1000-byte buffer is stored as 900 bytes.
  out.der.assign(data, data + certificate.end);
  out.valid = true;
  return true;
}

bool ParseCertificate(const Bytes& data, CertInfo& out) {
  return ParseCertificate(data.empty() ? nullptr : data.data(), data.size(), out);
}
