// SPDX-License-Identifier: GPL-3.0-or-later
#include "tsp/timestamp_token.h"

#include <algorithm>
#include <vector>

#include "base/decimal.h"
#include "crypto/der_cursor.h"
#include "crypto/hex.h"
#include "crypto/oids.h"
#include "crypto/rsa.h"
#include "tsp/texts.h"

namespace {

// Turns a server's DER answer into a checked TimeStampToken or a Spanish reason for refusing it.
// ParseTimeStampResponse reads the status and passes the token element to VerifyTimeStampToken,
// which calls ReadTimeStampToken and then compares what was stamped with what was asked. The order
// inside ReadTimeStampToken matters: the TSTInfo gives genTime, the SignerInfo gives the issuer
// and serial that select the certificate, and CheckSignature needs all of them. Runs of reads are
// not tested one by one; the code relies on ok() staying false after a failed Read and tests it
// before taking values.
constexpr size_t kSha256Size = 32;
using tsp_text::kBadToken;
using tsp_text::kMalformed;

// PKIStatus (RFC 3161 2.4.2).
constexpr int64_t kGranted = 0;
// Accepted like kGranted, because the token then has to pass the same checks on imprint and nonce.
constexpr int64_t kGrantedWithMods = 1;

// Returns false so that a caller can store the reason and leave in one statement.
bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// Makes a copy, since a DerTlv just points into the buffer it was read from.
Bytes ContentOf(const DerTlv& element) { return Bytes(element.content, element.content + element.length); }

// Content bytes of an INTEGER without its leading zero bytes.
Bytes IntegerValue(const DerTlv& integer) {
  // The loop stops at the last byte, so zero keeps one byte: 00 00 gives 00, 00 9C 41 gives 9C 41,
  // and empty content stays empty.
  const uint8_t* begin = integer.content;
  const uint8_t* end = integer.content + integer.length;
  while (begin + 1 < end && *begin == 0) ++begin;
  return Bytes(begin, end);
}

// Value bytes of a DER INTEGER's content, without leading zero bytes.
Bytes IntegerValue(const Bytes& content) {
  // The overload called reads just the content pointer and the length, so the other fields are
  // filler.
  return IntegerValue(DerTlv{der::kInteger, content.data(), content.size(), 0, 0});
}

bool SmallInteger(const DerTlv& integer, int64_t& value) {
  // At most 4 bytes are taken, so the sum below cannot overflow an int64_t; an empty INTEGER is
  // refused.
  if (integer.length < 1 || integer.length > 4) return false;
  // Starting from -1 extends the sign: FF gives -1 * 256 + 255 = -1, while 01 00 gives 256.
  value = (integer.content[0] & 0x80) ? -1 : 0;
  for (uint64_t i = 0; i < integer.length; ++i) value = value * 256 + integer.content[i];
  return true;
}

// --- TSTInfo (RFC 3161 2.4.2) -------------------------------------------------
// TSTInfo ::= SEQUENCE { version INTEGER, policy OID, messageImprint,
//   serialNumber INTEGER, genTime GeneralizedTime, accuracy SEQUENCE OPTIONAL,
//   ordering BOOLEAN DEFAULT FALSE, nonce INTEGER OPTIONAL, tsa [0] OPTIONAL,
//   extensions [1] OPTIONAL }
bool ReadTstInfo(const Bytes& tstInfo, TimeStampToken& token, std::string& error) {
  DerCursor top(tstInfo);
  DerTlv info, element, algorithm, oid, hashed, genTime;
  if (!top.Read(der::kSequence, info)) return Fail(error, kBadToken);
  DerCursor c = top.Inside(info);
  // `element` is reused for fields that just have to be present; version, policy and serial number
  // are stepped over to reach the ones that follow.
  c.Read(der::kInteger, element);
  c.Read(der::kOid, element);
  c.Read(der::kSequence, element);
  DerCursor imprintCursor = c.Inside(element);
  imprintCursor.Read(der::kSequence, algorithm);
  DerCursor algorithmCursor = imprintCursor.Inside(algorithm);
  algorithmCursor.Read(der::kOid, oid);
  imprintCursor.Read(der::kOctetString, hashed);
  c.Read(der::kInteger, element);  // serialNumber
  c.Read(der::kGeneralizedTime, genTime);
  // One test for all the reads above, placed before oid, hashed and genTime are used, because a
  // failed read leaves them without content.
  if (!c.ok() || !imprintCursor.ok() || !algorithmCursor.ok()) return Fail(error, kBadToken);
  token.imprintHash = HashFromOid(oid.content, oid.length);
  if (token.imprintHash == HashKind::Unknown) {
    return Fail(error, tsp_text::kUnknownImprintHash);
  }
  token.imprint = ContentOf(hashed);
  // The optional fields come in a fixed order, so accuracy and ordering must be stepped past or
  // the nonce would not be the next element.
  c.ReadOptional(der::kSequence, element);  // accuracy
  c.ReadOptional(der::kBoolean, element);   // ordering
  DerTlv tokenNonce;
  // Stored without leading zeros so that it compares by value: a nonce sent as 00 9C... is kept as
  // 9C....
  if (c.ReadOptional(der::kInteger, tokenNonce)) token.nonce = IntegerValue(tokenNonce);
  token.genTimeText.assign(reinterpret_cast<const char*>(genTime.content), genTime.length);
  token.genTime = ParseTime(genTime);
  // Zero is ParseTime's failure value here, so a time equal to the epoch itself is refused too.
  if (token.genTime == 0) return Fail(error, kBadToken);
  return true;
}

// --- SignerInfo (RFC 5652 5.3) ---------------------------------------------
struct SignerInfoParts {
  Bytes issuerDer;         // the sid's issuer Name element
  Bytes serial;            // the sid's serial INTEGER value
  Bytes signedAttributes;  // the [0] element re-tagged as a SET (what was signed)
  // Views into the token's DER, not copies, so that buffer must outlive this struct. The {} leaves
  // content null, which is how ReadSignedAttributes tells that an attribute was not found.
  DerTlv contentType{}, messageDigest{};
  HashKind digest = HashKind::Unknown;
  Bytes signature;
};

// Attribute ::= SEQUENCE { attrType OID, attrValues SET OF value } with the
// one value of contentType and messageDigest.
bool ReadSignedAttributes(DerCursor& c, SignerInfoParts& parts) {
  DerTlv attributes, attribute, oid, values, value;
  if (!c.Read(der::kContext0, attributes)) return false;
  parts.signedAttributes = c.Whole(attributes);
  // CMS signs the attributes under the SET tag although the token carries them as [0]. Only the
  // first byte changes, A0 to 31, because the length and content are the same; without this the
  // signature would not verify.
  parts.signedAttributes[0] = der::kSet;
  DerCursor list = c.Inside(attributes);
  while (!list.AtEnd() && list.Read(der::kSequence, attribute)) {
    DerCursor a = list.Inside(attribute);
    if (!a.Read(der::kOid, oid) || !a.Read(der::kSet, values)) return false;
    DerCursor v = a.Inside(values);
    // Attributes of other types match neither test and are passed over; they still count in the
    // signed bytes, which were copied whole above.
    if (IsOid(oid, oid::kContentType) && v.Read(der::kOid, value)) parts.contentType = value;
    if (IsOid(oid, oid::kMessageDigest) && v.Read(der::kOctetString, value)) {
      parts.messageDigest = value;
    }
  }
  // Both attributes are required: contentType says what was signed and messageDigest links the
  // signature to the TSTInfo.
  return list.ok() && parts.contentType.content != nullptr && parts.messageDigest.content != nullptr;
}

// SignerInfo ::= SEQUENCE { version, sid, digestAlgorithm, signedAttrs [0],
//   signatureAlgorithm, signature OCTET STRING, unsignedAttrs [1] OPTIONAL }
// with sid IssuerAndSerialNumber ::= SEQUENCE { issuer Name, serialNumber }.
bool ReadSignerInfo(DerCursor& c, SignerInfoParts& parts, std::string& error) {
  DerTlv info, element, sid, issuer, serial, oid, signature;
  if (!c.Read(der::kSequence, info)) return Fail(error, kBadToken);
  DerCursor s = c.Inside(info);
  s.Read(der::kInteger, element);
  // The sid may instead be a key identifier, which has a different tag. Peeking first gives that
  // case its own message rather than the general one for a malformed token.
  if (s.PeekTag() != der::kSequence) {
    return Fail(error, tsp_text::kNoIssuerSerial);
  }
  s.Read(der::kSequence, sid);
  DerCursor id = s.Inside(sid);
  id.Read(der::kSequence, issuer);
  id.Read(der::kInteger, serial);
  s.Read(der::kSequence, element);  // digestAlgorithm
  DerCursor digestAlgorithm = s.Inside(element);
  digestAlgorithm.Read(der::kOid, oid);
  if (!s.ok() || !id.ok() || !digestAlgorithm.ok()) return Fail(error, kBadToken);
  parts.digest = HashFromOid(oid.content, oid.length);
  if (parts.digest == HashKind::Unknown) {
    return Fail(error, tsp_text::kUnknownDigest);
  }
  // Must run here, with `s` just past digestAlgorithm, because the [0] element is read from the
  // same cursor. A SignerInfo without signed attributes is refused.
  if (!ReadSignedAttributes(s, parts)) return Fail(error, kBadToken);
  s.Read(der::kSequence, element);  // signatureAlgorithm
  DerCursor signatureAlgorithm = s.Inside(element);
  signatureAlgorithm.Read(der::kOid, oid);
  s.Read(der::kOctetString, signature);
  if (!s.ok() || !signatureAlgorithm.ok()) return Fail(error, kBadToken);
  // rsaEncryption, or a PKCS#1 v1.5 OID (same arc) naming the digest used.
  const bool pkcs1 = oid.length == sizeof oid::kRsaEncryption &&
                     std::equal(oid.content, oid.content + oid.length - 1, oid::kRsaEncryption);
  // The PKCS#1 OIDs differ from rsaEncryption in the last byte alone, and that byte must name the
  // digest already read. With digestAlgorithm SHA-256, sha256WithRSAEncryption passes and
  // sha384WithRSAEncryption is refused.
  if (!IsOid(oid, oid::kRsaEncryption) && !(pkcs1 && HashFromOid(oid.content, oid.length) == parts.digest)) {
    return Fail(error, tsp_text::kNotRsa);
  }
  // Kept with its header, because FindSignerCertificate reads it again as a SEQUENCE.
  parts.issuerDer = id.Whole(issuer);
  parts.serial = IntegerValue(serial);
  parts.signature = ContentOf(signature);
  return true;
}

// The certificate among `certificates` whose issuer and serial are the sid's;
// every certificate's DER goes to `all`.
bool FindSignerCertificate(DerCursor certificates, const SignerInfoParts& parts, CertInfo& out,
                           std::vector<Bytes>& all) {
  DerTlv issuer;
  DerCursor issuerCursor(parts.issuerDer);
  if (!issuerCursor.Read(der::kSequence, issuer)) return false;
  // Names are compared as text, so the sid's issuer is put through JoinName to match the form of
  // CertInfo's issuerDn.
  const std::string issuerDn = JoinName(ParseName(issuer.content, issuer.length));
  DerTlv element;
  bool found = false;
  // The loop does not stop at the match, since the remaining certificates must still be collected
  // for the caller.
  while (!certificates.AtEnd() && certificates.Read(der::kSequence, element)) {
    all.push_back(certificates.Whole(element));
    CertInfo info;
    // The first match wins. A certificate that cannot be parsed stays in `all` but is no
    // candidate.
    if (found || !ParseCertificate(all.back(), info)) continue;
    const Bytes serial = HexDecode(info.serialHex);
    // Both serials are compared without leading zeros, so 00 A1 equals A1; hex that decodes to
    // nothing matches no certificate.
    if (info.issuerDn == issuerDn && !serial.empty() && IntegerValue(serial) == parts.serial) {
      out = std::move(info);
      found = true;
    }
  }
  return found;
}

// Follows two links: the signed attributes must hold the digest of the TSTInfo, and the signature
// must cover those attributes. Only together do they show that the time and imprint were signed.
// The caller must already have filled genTime and tsaCertificate in the token.
bool CheckSignature(const SignerInfoParts& parts, const Bytes& tstInfo, const TimeStampToken& token,
                    std::string& error) {
  if (!IsOid(parts.contentType, oid::kTstInfo) ||
      ContentOf(parts.messageDigest) != DigestOf(parts.digest, tstInfo.data(), tstInfo.size())) {
    return Fail(error, tsp_text::kAttributesMismatch);
  }
  Bytes modulus, exponent;
  if (!ExtractRsaPublicKey(token.tsaCertificate.der, modulus, exponent)) {
    return Fail(error, tsp_text::kServerKeyNotRsa);
  }
  // This second digest is over the re-tagged attributes, not the TSTInfo, because the attributes
  // are what the RSA signature covers.
  const Bytes signedDigest =
      DigestOf(parts.digest, parts.signedAttributes.data(), parts.signedAttributes.size());
  if (!RsaVerifyDigestInfo(modulus, exponent, parts.signature, DigestInfoFor(parts.digest, signedDigest))) {
    return Fail(error, tsp_text::kBadSignature);
  }
  const CertInfo& cert = token.tsaCertificate;
  if (!cert.timeStamping) {
    return Fail(error, tsp_text::kNotTimeStamping);
  }
  // Both limits are inclusive: with notAfter 1000, a genTime of 1000 passes and 1001 fails. A
  // notAfter of 0 or less means no upper limit is applied.
  if (token.genTime < cert.notBefore || (cert.notAfter > 0 && token.genTime > cert.notAfter)) {
    return Fail(error, tsp_text::kServerCertificateNotValid);
  }
  return true;
}

}  // namespace

// ContentInfo ::= SEQUENCE { contentType id-signedData, content [0] EXPLICIT SignedData }
// SignedData ::= SEQUENCE { version, digestAlgorithms SET, encapContentInfo,
//   certificates [0] IMPLICIT OPTIONAL, crls [1] IMPLICIT OPTIONAL, signerInfos SET }
// EncapsulatedContentInfo ::= SEQUENCE { eContentType id-ct-TSTInfo,
//   eContent [0] EXPLICIT OCTET STRING }
bool ReadTimeStampToken(const Bytes& der, TimeStampToken& token, std::string& error) {
  // Clears results of an earlier call. `der` must therefore not be a reference to token.der, which
  // would be emptied before it is read.
  token = TimeStampToken{};
  DerCursor top(der);
  DerTlv contentInfo, oid, explicitContent, signedData, element, eContentType, eContent, octets;
  // Bytes after the ContentInfo are refused, so the copy kept in token.der is exactly one element.
  if (!top.Read(der::kSequence, contentInfo) || !top.AtEnd()) return Fail(error, kBadToken);
  DerCursor ci = top.Inside(contentInfo);
  ci.Read(der::kOid, oid);
  ci.Read(der::kContext0, explicitContent);
  DerCursor content = ci.Inside(explicitContent);
  content.Read(der::kSequence, signedData);
  if (!ci.ok() || !content.ok() || !IsOid(oid, oid::kSignedData)) return Fail(error, kBadToken);
  DerCursor sd = content.Inside(signedData);
  // Version and digestAlgorithms are stepped over; the third read leaves encapContentInfo in
  // `element`.
  sd.Read(der::kInteger, element);
  sd.Read(der::kSet, element);
  sd.Read(der::kSequence, element);
  DerCursor encap = sd.Inside(element);
  encap.Read(der::kOid, eContentType);
  encap.Read(der::kContext0, eContent);
  DerCursor eContentCursor = encap.Inside(eContent);
  eContentCursor.Read(der::kOctetString, octets);
  if (!sd.ok() || !encap.ok() || !eContentCursor.ok() || !IsOid(eContentType, oid::kTstInfo)) {
    return Fail(error, kBadToken);
  }
  // The bytes inside the OCTET STRING, without its header: messageDigest is computed over exactly
  // these, so CheckSignature receives the same buffer.
  const Bytes tstInfo = ContentOf(octets);
  if (!ReadTstInfo(tstInfo, token, error)) return false;
  DerTlv certificates{}, crls, signerInfos;
  const bool hasCertificates = sd.ReadOptional(der::kContext0, certificates);
  // Read just to step past it; otherwise a token with crls would fail at signerInfos.
  sd.ReadOptional(der::kContext1, crls);
  sd.Read(der::kSet, signerInfos);
  if (!sd.ok()) return Fail(error, kBadToken);
  DerCursor signers = sd.Inside(signerInfos);
  SignerInfoParts parts;
  if (!ReadSignerInfo(signers, parts, error)) return false;
  token.signerDigest = parts.digest;
  // The test of hasCertificates comes first so that Inside is not called on an element that was
  // never read.
  if (!hasCertificates ||
      !FindSignerCertificate(sd.Inside(certificates), parts, token.tsaCertificate, token.certificates)) {
    return Fail(error, tsp_text::kNoServerCertificate);
  }
  token.tsaName = token.tsaCertificate.subjectName;
  if (!CheckSignature(parts, tstInfo, token, error)) return false;
  // Set last, so after a call a non-empty token.der means that the checks passed; on failure other
  // fields may already be filled.
  token.der = der;
  return true;
}

// Runs the full read first, so the values compared here come from a token whose signature has
// verified. The first comparison that fails names the problem.
bool VerifyTimeStampToken(const Bytes& der, const uint8_t imprint[32], const Bytes& nonce,
                          TimeStampToken& token, std::string& error) {
  if (!ReadTimeStampToken(der, token, error)) return false;
  const char* problem = nullptr;
  // The hash kind is compared as well as the bytes, since equal bytes mean nothing under another
  // algorithm. `imprint` must point to 32 readable bytes.
  if (token.imprintHash != HashKind::Sha256 || token.imprint != Bytes(imprint, imprint + kSha256Size)) {
    problem = tsp_text::kOtherImprint;
  } else if (!nonce.empty() && token.nonce != IntegerValue(nonce)) {
    // An absent nonce is stored empty, so it differs from the one sent and ends here too.
    problem = tsp_text::kOtherNonce;
  } else if (token.signerDigest == HashKind::Sha1) {
    problem = tsp_text::kWeakSignerDigest;
  }
  if (problem == nullptr) return true;
  token = TimeStampToken{};  // nothing of a token for other data is kept
  return Fail(error, problem);
}

namespace {

// Statuses 0 and 1 do not reach this function, because ParseTimeStampResponse handles them as
// granted.
std::string StatusName(int64_t status) {
  switch (status) {
    case 2: return tsp_text::kStatusRejection;
    case 3: return tsp_text::kStatusWaiting;
    case 4: return tsp_text::kStatusRevocationWarning;
    case 5: return tsp_text::kStatusRevocation;
    default: return tsp_text::StatusNumber(Decimal(status));
  }
}

// PKIFailureInfo named bits (RFC 3161 2.4.2) that a server sets.
std::string FailureReasons(const DerTlv& bits) {
  // Pairs of bit number and text, in ascending order, which is also the order of the reasons in
  // the message. Set bits outside the table add nothing.
  static const std::pair<int, const char*> kReasons[] = {{0, tsp_text::kFailBadAlg},
                                                         {2, tsp_text::kFailBadRequest},
                                                         {5, tsp_text::kFailBadDataFormat},
                                                         {14, tsp_text::kFailTimeNotAvailable},
                                                         {15, tsp_text::kFailUnacceptedPolicy},
                                                         {16, tsp_text::kFailUnacceptedExtension},
                                                         {17, tsp_text::kFailAddInfoNotAvailable},
                                                         {25, tsp_text::kFailSystemFailure}};
  std::string text;
  if (bits.length < 2) return text;
  // The first content byte tells how many bits at the end are unused. For 05 20 this gives 8 - 5 =
  // 3 bits; bit 2 is below 3 and 0x20 & (0x80 >> 2) is set, so the text is kFailBadRequest. The
  // cap of 7 keeps the subtraction above zero.
  const uint64_t bitCount = (bits.length - 1) * 8 - std::min<uint8_t>(bits.content[0], 7);
  for (const auto& [bit, name] : kReasons) {
    // Also the bounds check for the index below: bit 25 reads content[4], which exists only if
    // bitCount is at least 26.
    if (static_cast<uint64_t>(bit) >= bitCount) continue;
    if (bits.content[1 + bit / 8] & (0x80 >> (bit % 8))) text += std::string(text.empty() ? "" : ", ") + name;
  }
  return text;
}

// PKIStatusInfo ::= SEQUENCE { status PKIStatus, statusString PKIFreeText
//   OPTIONAL (SEQUENCE OF UTF8String), failInfo PKIFailureInfo OPTIONAL }
std::string RejectionText(int64_t status, DerCursor& info) {
  // The parts are added in the order status, server lines, reasons, as in "rechazada: texto;
  // petición mal formada". Missing or unreadable optional parts just shorten the text; the answer
  // remains a refusal.
  std::string text = StatusName(status);
  DerTlv freeText, line, failInfo;
  if (info.ReadOptional(der::kSequence, freeText)) {
    DerCursor lines = info.Inside(freeText);
    // Each line gets its own ": " and is copied as sent; an element of another type ends the loop.
    while (!lines.AtEnd() && lines.Read(der::kUtf8String, line)) {
      text += ": " + std::string(reinterpret_cast<const char*>(line.content), line.length);
    }
  }
  if (info.ReadOptional(der::kBitString, failInfo)) {
    const std::string reasons = FailureReasons(failInfo);
    if (!reasons.empty()) text += "; " + reasons;
  }
  return tsp_text::NotGranted(text);
}

}  // namespace

bool ParseTimeStampResponse(const Bytes& der, const uint8_t imprint[32], const Bytes& nonce,
                            TimeStampToken& token, std::string& error) {
  token = TimeStampToken{};
  DerCursor top(der);
  DerTlv response, statusInfo, status, tokenElement;
  if (!top.Read(der::kSequence, response)) return Fail(error, kMalformed);
  DerCursor r = top.Inside(response);
  r.Read(der::kSequence, statusInfo);
  DerCursor info = r.Inside(statusInfo);
  int64_t code = -1;
  if (!info.Read(der::kInteger, status) || !SmallInteger(status, code)) return Fail(error, kMalformed);
  // `info` already stands just past the status, where RejectionText continues reading.
  if (code != kGranted && code != kGrantedWithMods) return Fail(error, RejectionText(code, info));
  if (!r.Read(der::kSequence, tokenElement)) {
    return Fail(error, tsp_text::kGrantedButMissing);
  }
  // Whole keeps the element's header, which ReadTimeStampToken expects, and leaves out whatever
  // follows it in the response.
  return VerifyTimeStampToken(r.Whole(tokenElement), imprint, nonce, token, error);
}
