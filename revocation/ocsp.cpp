// SPDX-License-Identifier: GPL-3.0-or-later
#include "revocation/ocsp.h"

#include "crypto/der_cursor.h"
#include "crypto/der_write.h"
#include "crypto/oids.h"
#include "crypto/x509.h"
#include "revocation/texts.h"

namespace {

// Builds OCSP requests and reads and judges the answers. MakeCertId identifies a certificate by
// hashes of its issuer plus its serial, and BuildOcspRequest wraps that identifier and a nonce in
// DER. ReadOcspResponse descends through the nested layers with one helper for each and fills an
// OcspResponse without judging it. CheckOcspResponse then recomputes the identifier, finds out who
// signed, and checks nonce and dates before it fills the verdict's status. An answer must pass
// through both functions, in that order, before it means anything.
constexpr uint8_t kEnumerated = 0x0A;
constexpr uint8_t kTagExplicit0 = 0xA0;
constexpr uint8_t kTagExplicit1 = 0xA1;
constexpr uint8_t kTagExplicit2 = 0xA2;
constexpr uint8_t kTagGood = 0x80;                              // [0] IMPLICIT NULL
constexpr uint8_t kTagRevoked = 0xA1;                           // [1] IMPLICIT RevokedInfo
constexpr uint8_t kTagUnknown = 0x82;                           // [2] IMPLICIT UnknownInfo
constexpr uint8_t kOidSha1[] = {0x2B, 0x0E, 0x03, 0x02, 0x1A};  // 1.3.14.3.2.26
constexpr uint8_t kOcspBasic[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x30, 0x01, 0x01};
constexpr uint8_t kOcspNonce[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x30, 0x01, 0x02};
// Clocks of a responder and ours differ a little; more is a wrong answer.
constexpr int64_t kClockSkew = 5 * 60;
// A responder that sends more than this many single answers is no use here.
constexpr size_t kMaxSingleResponses = 1000;
// The 33rd embedded certificate makes ReadBasic reject the whole answer, which bounds the work of
// the responder search in CheckOcspResponse.
constexpr size_t kMaxCertificates = 32;

// An empty element returns early, so its content pointer is not used.
Bytes ContentOf(const DerTlv& element) {
  return element.length == 0 ? Bytes{} : Bytes(element.content, element.content + element.length);
}

Bytes Tlv(uint8_t tag, const Bytes& content) {
  Bytes out;
  DerAppendTlv(out, tag, content);
  return out;
}

// Takes pointers so the parts are not copied into the list; each part must therefore be a named
// object that outlives the call, not a temporary.
Bytes Concat(std::initializer_list<const Bytes*> parts) {
  Bytes out;
  for (const Bytes* part : parts) out.insert(out.end(), part->begin(), part->end());
  return out;
}

// Encodes the AlgorithmIdentifier with an explicit NULL parameter. For SHA-1 the 5-octet OID
// becomes 7 octets with its header, the NULL adds 2, and the SEQUENCE header makes 11. Anything
// but SHA-256 is written as SHA-1, in step with MakeCertId.
Bytes HashAlgorithm(HashKind hash) {
  const Bytes oid = hash == HashKind::Sha256 ? Bytes(std::begin(oid::kSha256), std::end(oid::kSha256))
                                             : Bytes(std::begin(kOidSha1), std::end(kOidSha1));
  const Bytes oidTlv = Tlv(der::kOid, oid);
  const Bytes null = Tlv(der::kNull, {});
  return Tlv(der::kSequence, Concat({&oidTlv, &null}));
}

bool ReadCertId(DerCursor& cursor, OcspCertId& out) {
  DerTlv id, algorithm, oid, name, key, serial;
  if (!cursor.Read(der::kSequence, id)) return false;
  DerCursor fields = cursor.Inside(id);
  if (!fields.Read(der::kSequence, algorithm)) return false;
  DerCursor algorithmFields = fields.Inside(algorithm);
  if (!algorithmFields.Read(der::kOid, oid)) return false;
  // The hash is recorded, not judged, here. CheckOcspResponse passes over entries whose hash is
  // neither SHA-1 nor SHA-256, so one such entry does not spoil the others.
  out.hash = HashFromOid(oid.content, static_cast<size_t>(oid.length));
  if (!fields.Read(der::kOctetString, name) || !fields.Read(der::kOctetString, key) ||
      !fields.Read(der::kInteger, serial))
    return false;
  out.nameHash = ContentOf(name);
  out.keyHash = ContentOf(key);
  out.serial = ContentOf(serial);
  return true;
}

bool ReadSingle(DerCursor& cursor, OcspSingleResponse& out) {
  DerTlv single, status, time, next, inner;
  if (!cursor.Read(der::kSequence, single)) return false;
  DerCursor fields = cursor.Inside(single);
  if (!ReadCertId(fields, out.id)) return false;
  // certStatus is a CHOICE, so the tag itself carries the answer. It is peeked, used to read the
  // element, and then decides the branch; a tag outside the three fails the parse.
  const uint8_t tag = fields.PeekTag();
  if (!fields.Read(tag, status)) return false;
  if (tag == kTagGood) {
    out.status = CertStatus::Good;
  } else if (tag == kTagRevoked) {
    out.status = CertStatus::Revoked;
    // RevokedInfo starts with the revocation time. An optional reason may follow it and is left
    // unread.
    DerCursor info = fields.Inside(status);
    if (!info.Read(der::kGeneralizedTime, time)) return false;
    out.revocationTime = ParseTime(time);
  } else if (tag == kTagUnknown) {
    out.status = CertStatus::Unknown;
  } else {
    return false;
  }
  if (!fields.Read(der::kGeneralizedTime, time)) return false;
  out.thisUpdate = ParseTime(time);
  // nextUpdate sits inside an explicit [0] wrapper, hence the second cursor. When it is absent the
  // field stays 0, which CheckOcspResponse takes as no end date.
  if (fields.ReadOptional(kTagExplicit0, next)) {
    DerCursor nextFields = fields.Inside(next);
    if (!nextFields.Read(der::kGeneralizedTime, inner)) return false;
    out.nextUpdate = ParseTime(inner);
  }
  return fields.ok();
}

// Returns nothing because a missing or unreadable nonce is no parse error: hasNonce just stays
// false, and CheckOcspResponse refuses the answer only if the caller asked for a nonce.
void ReadNonce(DerCursor wrapper, OcspResponse& out) {
  DerTlv list, extension, oid, critical, value;
  if (!wrapper.Read(der::kSequence, list)) return;
  DerCursor extensions = wrapper.Inside(list);
  while (extensions.Read(der::kSequence, extension)) {
    DerCursor fields = extensions.Inside(extension);
    if (!fields.Read(der::kOid, oid) || !IsOid(oid, kOcspNonce)) continue;
    fields.ReadOptional(der::kBoolean, critical);
    if (!fields.Read(der::kOctetString, value)) return;
    out.hasNonce = true;
    // RFC 8954: the value is an OCTET STRING in the extension's OCTET STRING;
    // some responders send the bare octets.
    DerCursor inner = fields.Inside(value);
    DerTlv octets;
    // The inner reading counts only if it uses up the whole value. Octets 04 02 AA BB give AA BB,
    // while AA BB CC does not start with an OCTET STRING tag and is kept as it is.
    out.nonce = inner.Read(der::kOctetString, octets) && inner.AtEnd() ? ContentOf(octets) : ContentOf(value);
  }
}

bool ReadResponseData(DerCursor& basic, OcspResponse& out) {
  DerTlv data, version, responder, produced, list, extensions;
  if (!basic.Read(der::kSequence, data)) return false;
  // The signature covers these exact octets, header included, so they are kept as received and not
  // encoded again from the parsed fields.
  out.tbs = basic.Whole(data);
  DerCursor fields = basic.Inside(data);
  fields.ReadOptional(kTagExplicit0, version);
  // The responder is named either by subject ([1]) or by key hash ([2]). Just one of the two
  // fields gets filled, and NamesResponder picks its comparison by whether responderName is empty.
  const uint8_t tag = fields.PeekTag();
  if ((tag != kTagExplicit1 && tag != kTagExplicit2) || !fields.Read(tag, responder)) return false;
  DerCursor id = fields.Inside(responder);
  DerTlv inner;
  if (tag == kTagExplicit1) {
    if (!id.Read(der::kSequence, inner)) return false;
    out.responderName = id.Whole(inner);
  } else {
    if (!id.Read(der::kOctetString, inner)) return false;
    out.responderKeyHash = ContentOf(inner);
  }
  if (!fields.Read(der::kGeneralizedTime, produced) || !fields.Read(der::kSequence, list)) return false;
  out.producedAt = ParseTime(produced);
  DerCursor singles = fields.Inside(list);
  while (!singles.AtEnd()) {
    // Tested before each read: a list of exactly 1000 ends normally, and a 1001st entry fails the
    // whole answer.
    if (out.responses.size() >= kMaxSingleResponses) return false;
    OcspSingleResponse single;
    if (!ReadSingle(singles, single)) return false;
    out.responses.push_back(std::move(single));
  }
  if (fields.ReadOptional(kTagExplicit1, extensions)) ReadNonce(fields.Inside(extensions), out);
  return fields.ok();
}

bool ReadBasic(const Bytes& der, OcspResponse& out) {
  DerCursor top(der);
  DerTlv basic, algorithm, signature, certsWrapper, certs, cert;
  if (!top.Read(der::kSequence, basic)) return false;
  DerCursor fields = top.Inside(basic);
  // ReadResponseData moves the shared cursor past the signed data, so it has to run before the
  // algorithm and the signature are read.
  if (!ReadResponseData(fields, out) || !fields.Read(der::kSequence, algorithm) ||
      !fields.Read(der::kBitString, signature) || signature.length < 1)
    return false;
  // Stored whole, with its SEQUENCE header and parameters, the form that CheckOcspResponse hands
  // on to SignedBy.
  out.signatureAlgorithm = fields.Whole(algorithm);
  // Drops the BIT STRING's leading count of unused bits; the length test above makes sure that
  // octet is there.
  out.signature.assign(signature.content + 1, signature.content + signature.length);
  if (fields.ReadOptional(kTagExplicit0, certsWrapper)) {
    DerCursor wrapper = fields.Inside(certsWrapper);
    if (!wrapper.Read(der::kSequence, certs)) return false;
    DerCursor list = wrapper.Inside(certs);
    while (!list.AtEnd()) {
      if (out.certificates.size() >= kMaxCertificates || !list.Read(der::kSequence, cert)) return false;
      out.certificates.push_back(list.Whole(cert));
    }
  }
  return fields.ok();
}

bool Fail(std::string& error, const char* text) {
  error = text;
  return false;
}

// RFC 6960 leaves status 4 unassigned, so it falls to the default text together with values above
// 6.
const char* StatusText(int status) {
  switch (status) {
    case 1: return revocation_text::kOcspStatusMalformedRequest;
    case 2: return revocation_text::kOcspStatusInternalError;
    case 3: return revocation_text::kOcspStatusTryLater;
    case 5: return revocation_text::kOcspStatusSigRequired;
    case 6: return revocation_text::kOcspStatusUnauthorized;
    default: return revocation_text::kOcspMalformed;
  }
}

bool SameId(const OcspCertId& a, const OcspCertId& b) {
  return a.hash == b.hash && a.nameHash == b.nameHash && a.keyHash == b.keyHash && a.serial == b.serial;
}

// A bound of 0 counts as not set and does not limit that side; both bounds are inclusive.
bool ValidAt(const CertFields& certificate, int64_t time) {
  return (certificate.notBefore == 0 || time >= certificate.notBefore) &&
         (certificate.notAfter == 0 || time <= certificate.notAfter);
}

// Whether `candidate` is whom the answer's responderID names.
bool NamesResponder(const OcspResponse& response, const CertFields& candidate) {
  // Names are compared as whole DER, octet for octet, so the same name in another string type does
  // not match. For the key form the standard fixes SHA-1, whatever hash the CertID uses.
  if (!response.responderName.empty()) return response.responderName == candidate.subject;
  return DigestOf(HashKind::Sha1, candidate.publicKeyBits.data(), candidate.publicKeyBits.size()) ==
         response.responderKeyHash;
}

}  // namespace

OcspCertId MakeCertId(const CertFields& certificate, const CertFields& issuer, HashKind hash) {
  OcspCertId id;
  // Other hash kinds fall back to SHA-1, and the id records the hash really used, so HashAlgorithm
  // announces the one that made the digests.
  id.hash = hash == HashKind::Sha256 ? HashKind::Sha256 : HashKind::Sha1;
  id.nameHash = DigestOf(id.hash, issuer.subject.data(), issuer.subject.size());
  id.keyHash = DigestOf(id.hash, issuer.publicKeyBits.data(), issuer.publicKeyBits.size());
  id.serial = certificate.serial;
  return id;
}

Bytes BuildOcspRequest(const OcspCertId& id, const Bytes& nonce) {
  const Bytes algorithm = HashAlgorithm(id.hash);
  const Bytes name = Tlv(der::kOctetString, id.nameHash);
  const Bytes key = Tlv(der::kOctetString, id.keyHash);
  const Bytes serial = Tlv(der::kInteger, id.serial);
  const Bytes certId = Tlv(der::kSequence, Concat({&algorithm, &name, &key, &serial}));
  const Bytes request = Tlv(der::kSequence, certId);
  const Bytes list = Tlv(der::kSequence, request);
  Bytes tbs = list;
  if (!nonce.empty()) {
    const Bytes oidTlv = Tlv(der::kOid, Bytes(std::begin(kOcspNonce), std::end(kOcspNonce)));
    // The nonce is wrapped twice: once as the nonce's own OCTET STRING and once as the extension's
    // value. 16 octets become 18 and then 20.
    const Bytes value = Tlv(der::kOctetString, Tlv(der::kOctetString, nonce));
    const Bytes extension = Tlv(der::kSequence, Concat({&oidTlv, &value}));
    const Bytes extensions = Tlv(kTagExplicit2, Tlv(der::kSequence, extension));
    tbs.insert(tbs.end(), extensions.begin(), extensions.end());
  }
  // The inner SEQUENCE is the TBSRequest and the outer one the OCSPRequest, which ends there
  // because no signature is added.
  return Tlv(der::kSequence, Tlv(der::kSequence, tbs));
}

bool ReadOcspResponse(const Bytes& der, OcspResponse& out, std::string& error) {
  out = OcspResponse{};
  DerCursor top(der);
  DerTlv response, status, bytesWrapper, responseBytes, type, octets;
  if (!top.Read(der::kSequence, response)) return Fail(error, revocation_text::kOcspMalformed);
  DerCursor fields = top.Inside(response);
  if (!fields.Read(kEnumerated, status) || status.length != 1)
    return Fail(error, revocation_text::kOcspMalformed);
  out.status = status.content[0];
  // A refusal carries no response bytes, so reading stops with success. CheckOcspResponse turns
  // the status into the reason shown to the user.
  if (out.status != 0) return true;
  if (!fields.Read(kTagExplicit0, bytesWrapper)) return Fail(error, revocation_text::kOcspMalformed);
  DerCursor wrapper = fields.Inside(bytesWrapper);
  if (!wrapper.Read(der::kSequence, responseBytes)) return Fail(error, revocation_text::kOcspMalformed);
  DerCursor typed = wrapper.Inside(responseBytes);
  if (!typed.Read(der::kOid, type) || !typed.Read(der::kOctetString, octets))
    return Fail(error, revocation_text::kOcspMalformed);
  if (!IsOid(type, kOcspBasic)) return Fail(error, revocation_text::kOcspNotBasic);
  if (!ReadBasic(ContentOf(octets), out)) {
    // ReadBasic fills `out` as it goes; clearing it keeps a half-read answer, and the status 0
    // already stored, from reaching the caller.
    out = OcspResponse{};
    return Fail(error, revocation_text::kOcspMalformed);
  }
  return true;
}

bool CheckOcspResponse(const OcspResponse& response, const OcspCheck& check, OcspVerdict& verdict,
                       std::string& error) {
  verdict = OcspVerdict{};
  if (response.status != 0) {
    error = revocation_text::OcspRefused(StatusText(response.status));
    return false;
  }
  // Both pointers must be set by the caller; they are dereferenced without a test.
  const CertFields& certificate = *check.certificate;
  const CertFields& issuer = *check.issuer;
  const OcspSingleResponse* single = nullptr;
  for (const OcspSingleResponse& candidate : response.responses) {
    if (candidate.id.hash != HashKind::Sha1 && candidate.id.hash != HashKind::Sha256) continue;
    // The id is recomputed with the hash the answer chose, so a responder that replies in SHA-1 to
    // a SHA-256 request still matches. Comparing name hash, key hash and serial ties the entry to
    // this issuer as well as to this certificate.
    if (SameId(candidate.id, MakeCertId(certificate, issuer, candidate.id.hash))) single = &candidate;
  }
  if (single == nullptr) return Fail(error, revocation_text::kOcspOtherCertificate);
  // Who signed: the CA itself, or a responder it delegated to (RFC 6960 4.2.2.2).
  if (NamesResponder(response, issuer)) {
    if (!SignedBy(issuer.der, response.signatureAlgorithm, response.tbs, response.signature))
      return Fail(error, revocation_text::kOcspBadSignature);
    verdict.responderName = issuer.subjectName;
  } else {
    const CertFields* responder = nullptr;
    CertFields fields;
    for (const Bytes& der : response.certificates) {
      if (ReadCertFields(der, fields) && NamesResponder(response, fields)) {
        // `responder` points at the `fields` variable that each round overwrites, so the loop must
        // stop here for it to keep describing the match.
        responder = &fields;
        break;
      }
    }
    if (responder == nullptr) return Fail(error, revocation_text::kOcspUnauthorized);
    if (!SignedBy(responder->der, response.signatureAlgorithm, response.tbs, response.signature))
      return Fail(error, revocation_text::kOcspBadSignature);
    // A good signature shows only that the embedded certificate's key signed. The certificate must
    // also be marked for OCSP signing and be issued by the same CA that issued the certificate in
    // question.
    if (!responder->ocspSigning || !IssuedBy(*responder, issuer))
      return Fail(error, revocation_text::kOcspUnauthorized);
    // Judged at the time the answer was produced, not now, so a stored answer still passes after
    // its responder's certificate has expired.
    if (!ValidAt(*responder, response.producedAt)) return Fail(error, revocation_text::kOcspResponderExpired);
    verdict.responderName = responder->subjectName;
    verdict.responderCertificate = responder->der;
  }
  if (!check.nonce.empty() && (!response.hasNonce || response.nonce != check.nonce))
    return Fail(error, revocation_text::kOcspNonce);
  // The five minutes count in favour of the answer on both sides. With now = 10000, a thisUpdate
  // of 10300 passes and 10301 is in the future.
  if (check.now != 0) {
    if (single->thisUpdate > check.now + kClockSkew) return Fail(error, revocation_text::kOcspFuture);
    if (single->nextUpdate != 0 && single->nextUpdate + kClockSkew < check.now)
      return Fail(error, revocation_text::kOcspStale);
  }
  // Status and times are copied only after every check has passed. The responder's name may
  // already be set when a later check fails, so the verdict is for use only after true.
  verdict.status = single->status;
  verdict.revocationTime = single->revocationTime;
  verdict.thisUpdate = single->thisUpdate;
  verdict.nextUpdate = single->nextUpdate;
  verdict.producedAt = response.producedAt;
  return true;
}
