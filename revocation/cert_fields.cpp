// SPDX-License-Identifier: GPL-3.0-or-later
#include "revocation/cert_fields.h"

#include "crypto/der_cursor.h"
#include "crypto/digest.h"
#include "crypto/public_key.h"
#include "crypto/signature_check.h"
#include "crypto/x509.h"

namespace {

// Takes a DER certificate apart into the fields of CertFields and checks signatures made with a
// certificate's key. ReadCertFields walks the outer structure in its fixed order and hands the
// extensions to ReadExtensions, which picks a reader for each known identifier. Those readers add
// URLs or set flags and skip entries they cannot use, whereas a break in the main structure
// rejects the certificate. IssuedBy then works on two filled CertFields, comparing the encoded
// names and passing the stored signed part to SignedBy.
constexpr uint8_t kTagVersion = 0xA0;
constexpr uint8_t kTagExtensions = 0xA3;
constexpr uint8_t kTagUri = 0x86;           // GeneralName uniformResourceIdentifier [6]
constexpr uint8_t kTagFullName = 0xA0;      // DistributionPointName fullName [0]
// The same byte as kTagVersion and kTagFullName: a context tag has a meaning only within its
// parent, so each constant belongs to one place in the walk.
constexpr uint8_t kTagDistribution = 0xA0;  // DistributionPoint distributionPoint [0]
constexpr uint8_t kAia[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x01, 0x01};  // 1.3.6.1.5.5.7.1.1
constexpr uint8_t kAdOcsp[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x30, 0x01};
constexpr uint8_t kAdCaIssuers[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x30, 0x02};
constexpr uint8_t kOcspNoCheck[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x30, 0x01, 0x05};
constexpr uint8_t kKpOcspSigning[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x09};
constexpr uint8_t kCrlDistributionPoints[] = {0x55, 0x1D, 0x1F};  // 2.5.29.31
constexpr uint8_t kExtendedKeyUsage[] = {0x55, 0x1D, 0x25};       // 2.5.29.37
constexpr uint8_t kBasicConstraints[] = {0x55, 0x1D, 0x13};       // 2.5.29.19
// URLs longer than this are no URL a CA publishes; they are left out.
constexpr uint64_t kMaxUrl = 2048;

// Copies the content without tag and length; an empty element never touches the content pointer.
Bytes ContentOf(const DerTlv& element) {
  return element.length == 0 ? Bytes{} : Bytes(element.content, element.content + element.length);
}

// The tag test lets callers pass any kind of GeneralName, since other kinds are dropped here.
// Duplicates are kept, in the order of the certificate.
void AddUri(const DerTlv& name, std::vector<std::string>& out) {
  if (name.tag != kTagUri || name.length == 0 || name.length > kMaxUrl) return;
  out.emplace_back(reinterpret_cast<const char*>(name.content), static_cast<size_t>(name.length));
}

// The cursor comes by value, so reading here does not move the caller's.
void ReadAia(DerCursor value, CertFields& out) {
  DerTlv list, description, method, location;
  if (!value.Read(der::kSequence, list)) return;
  DerCursor items = value.Inside(list);
  while (items.Read(der::kSequence, description)) {
    DerCursor inner = items.Inside(description);
    if (!inner.Read(der::kOid, method) || inner.AtEnd()) continue;
    // A location may be another kind of name, such as a directory name; only that entry is
    // skipped, as `items` already stands behind it.
    if (!inner.Read(kTagUri, location)) continue;
    if (IsOid(method, kAdOcsp)) AddUri(location, out.ocspUrls);
    if (IsOid(method, kAdCaIssuers)) AddUri(location, out.caIssuersUrls);
  }
}

void ReadCrlPoints(DerCursor value, CertFields& out) {
  DerTlv list, point, name, full, general;
  if (!value.Read(der::kSequence, list)) return;
  DerCursor points = value.Inside(list);
  while (points.Read(der::kSequence, point)) {
    DerCursor inner = points.Inside(point);
    // A point may name just its issuer or reasons and then has no address to offer. Where it has
    // one, the URIs lie two wrappers deeper, in distributionPoint and then fullName.
    if (!inner.ReadOptional(kTagDistribution, name)) continue;
    DerCursor names = inner.Inside(name);
    if (!names.ReadOptional(kTagFullName, full)) continue;
    DerCursor generals = names.Inside(full);
    while (!generals.AtEnd() && generals.Read(generals.PeekTag(), general)) AddUri(general, out.crlUrls);
  }
}

// Only the OCSP signing purpose leaves a trace; a certificate without this extension keeps the
// flag false.
void ReadExtendedKeyUsage(DerCursor value, CertFields& out) {
  DerTlv list, purpose;
  if (!value.Read(der::kSequence, list)) return;
  DerCursor purposes = value.Inside(list);
  while (purposes.Read(der::kOid, purpose)) {
    if (IsOid(purpose, kKpOcspSigning)) out.ocspSigning = true;
  }
}

void ReadBasicConstraints(DerCursor value, CertFields& out) {
  DerTlv list, ca;
  if (!value.Read(der::kSequence, list)) return;
  DerCursor inner = value.Inside(list);
  // DER leaves out a boolean that has its default value, so an empty SEQUENCE means "not a CA". A
  // present one must be a single byte, and any non-zero value counts as true.
  out.isCa = inner.ReadOptional(der::kBoolean, ca) && ca.length == 1 && ca.content[0] != 0;
}

void ReadExtensions(DerCursor& tbs, const DerTlv& wrapper, CertFields& out) {
  DerCursor outer = tbs.Inside(wrapper);
  DerTlv list, extension, oid, critical, value;
  if (!outer.Read(der::kSequence, list)) return;
  DerCursor extensions = outer.Inside(list);
  while (extensions.Read(der::kSequence, extension)) {
    DerCursor inner = extensions.Inside(extension);
    if (!inner.Read(der::kOid, oid)) continue;
    // The critical flag is optional and is read to step over it, so that the OCTET STRING comes
    // next.
    inner.ReadOptional(der::kBoolean, critical);
    if (!inner.Read(der::kOctetString, value)) continue;
    const DerCursor content = inner.Inside(value);
    if (IsOid(oid, kAia)) ReadAia(content, out);
    if (IsOid(oid, kCrlDistributionPoints)) ReadCrlPoints(content, out);
    if (IsOid(oid, kExtendedKeyUsage)) ReadExtendedKeyUsage(content, out);
    if (IsOid(oid, kBasicConstraints)) ReadBasicConstraints(content, out);
    // The presence of this extension is the whole message; its content is not read.
    if (IsOid(oid, kOcspNoCheck)) out.ocspNoCheck = true;
  }
}

}  // namespace

bool ReadCertFields(const Bytes& der, CertFields& out) {
  // Clears what an earlier call left. After a false result `out` may already hold values from the
  // extensions, so only a true result makes it usable.
  out = CertFields{};
  DerCursor top(der);
  DerTlv certificate, tbs, algorithm, signature, element;
  if (!top.Read(der::kSequence, certificate)) return false;
  DerCursor body = top.Inside(certificate);
  // The first content byte of a BIT STRING counts its unused bits. Requiring that byte here keeps
  // the "content + 1" ranges below valid.
  if (!body.Read(der::kSequence, tbs) || !body.Read(der::kSequence, algorithm) ||
      !body.Read(der::kBitString, signature) || signature.length < 1)
    return false;
  DerCursor fields = body.Inside(tbs);
  DerTlv version, serial, innerAlgorithm, issuer, validity, subject, keyInfo;
  // Version 1 certificates leave this field out, so its absence is no error.
  fields.ReadOptional(kTagVersion, version);
  if (!fields.Read(der::kInteger, serial) || !fields.Read(der::kSequence, innerAlgorithm) ||
      !fields.Read(der::kSequence, issuer) || !fields.Read(der::kSequence, validity) ||
      !fields.Read(der::kSequence, subject) || !fields.Read(der::kSequence, keyInfo))
    return false;
  DerCursor times = fields.Inside(validity);
  DerTlv notBefore, notAfter;
  // Either time may be a UTCTime or a GeneralizedTime, so the tag is taken as found and ParseTime
  // gets the element.
  if (!times.Read(times.PeekTag(), notBefore) || !times.Read(times.PeekTag(), notAfter)) return false;
  DerCursor key = fields.Inside(keyInfo);
  DerTlv keyAlgorithm, bits;
  if (!key.Read(der::kSequence, keyAlgorithm) || !key.Read(der::kBitString, bits) || bits.length < 1)
    return false;
  // Optional unique identifiers may stand before the extensions; they are stepped over, but each
  // must still be a readable element.
  while (!fields.AtEnd()) {
    if (!fields.Read(fields.PeekTag(), element)) return false;
    if (element.tag == kTagExtensions) ReadExtensions(fields, element, out);
  }
  out.der = top.Whole(certificate);
  // The tag and length belong to the signed bytes, so the content alone would give another digest.
  out.tbs = top.Whole(tbs);
  out.issuer = top.Whole(issuer);
  out.subject = top.Whole(subject);
  out.serial = ContentOf(serial);
  // An uncompressed P-256 key has 66 content bytes: the unused-bits byte and 65 bytes of point,
  // which are what is kept.
  out.publicKeyBits.assign(bits.content + 1, bits.content + bits.length);
  out.signatureAlgorithm = top.Whole(algorithm);
  out.signature.assign(signature.content + 1, signature.content + signature.length);
  out.notBefore = ParseTime(notBefore);
  out.notAfter = ParseTime(notAfter);
  // ParseName gets the inside of the Name, without the outer tag and length that out.subject
  // keeps.
  const std::vector<NameAttribute> names = ParseName(subject.content, static_cast<size_t>(subject.length));
  out.subjectName = CommonName(names);
  if (out.subjectName.empty()) out.subjectName = JoinName(names);
  return true;
}

bool SignedBy(const Bytes& signerDer, const Bytes& algorithm, const Bytes& data, const Bytes& signature) {
  SignatureAlgorithm scheme;
  PublicKey key;
  // An algorithm that names no known hash is refused before any digest is made.
  if (!ReadSignatureAlgorithm(algorithm.data(), algorithm.size(), scheme) ||
      scheme.hash == HashKind::Unknown || !ExtractPublicKey(signerDer, key))
    return false;
  const Bytes digest = DigestOf(scheme.hash, data.data(), data.size());
  // Every outcome other than Valid counts as not signed, including a check that could not be
  // carried out.
  return VerifyDigestSignature(key, scheme, scheme.hash, digest, signature) == SignatureOutcome::Valid;
}

// The cheap name comparison comes first, so different names cost no signature check. Passing one
// certificate as both arguments tests whether it is self-signed, which is more than SelfIssued
// tells.
bool IssuedBy(const CertFields& certificate, const CertFields& issuer) {
  return certificate.issuer == issuer.subject &&
         SignedBy(issuer.der, certificate.signatureAlgorithm, certificate.tbs, certificate.signature);
}
