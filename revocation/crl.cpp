// SPDX-License-Identifier: GPL-3.0-or-later
#include "revocation/crl.h"

#include "crypto/der_cursor.h"
#include "crypto/x509.h"
#include "revocation/texts.h"

namespace {

// Turns the DER of a revocation list into a Crl and answers questions about it. ReadCrl only
// parses, so its result proves nothing until CheckCrl has matched the issuer, the signature and
// the dates. FindRevoked then looks a serial up and does no checking of its own. Callers therefore
// go through the three in that order.
constexpr int64_t kClockSkew = 5 * 60;

Bytes ContentOf(const DerTlv& element) {
  return element.length == 0 ? Bytes{} : Bytes(element.content, element.content + element.length);
}

bool IsTime(uint8_t tag) { return tag == der::kUtcTime || tag == der::kGeneralizedTime; }

bool Fail(std::string& error, const char* text) {
  error = text;
  return false;
}

bool ReadEntries(DerCursor list, Crl& out) {
  DerTlv entry, serial, time;
  while (!list.AtEnd()) {
    if (!list.Read(der::kSequence, entry)) return false;
    DerCursor fields = list.Inside(entry);
    // The date may be UTCTime or GeneralizedTime, so the tag is peeked first and then used to read
    // it.
    if (!fields.Read(der::kInteger, serial) || !IsTime(fields.PeekTag()) ||
        !fields.Read(fields.PeekTag(), time))
      return false;
    out.revoked.push_back({ContentOf(serial), ParseTime(time)});
  }
  return true;
}

}  // namespace

bool ReadCrl(const Bytes& der, Crl& out, std::string& error) {
  out = Crl{};
  DerCursor top(der);
  DerTlv list, tbs, algorithm, signature;
  if (!top.Read(der::kSequence, list)) return Fail(error, revocation_text::kCrlMalformed);
  DerCursor body = top.Inside(list);
  if (!body.Read(der::kSequence, tbs) || !body.Read(der::kSequence, algorithm) ||
      !body.Read(der::kBitString, signature) || signature.length < 1)
    return Fail(error, revocation_text::kCrlMalformed);
  DerCursor fields = body.Inside(tbs);
  DerTlv version, innerAlgorithm, issuer, thisUpdate, nextUpdate, revoked;
  fields.ReadOptional(der::kInteger, version);
  if (!fields.Read(der::kSequence, innerAlgorithm) || !fields.Read(der::kSequence, issuer) ||
      !IsTime(fields.PeekTag()) || !fields.Read(fields.PeekTag(), thisUpdate))
    return Fail(error, revocation_text::kCrlMalformed);
  // nextUpdate is optional and recognised by its tag alone. When it is missing, out.nextUpdate
  // stays 0 and CheckCrl sets no end date.
  if (IsTime(fields.PeekTag())) {
    fields.Read(fields.PeekTag(), nextUpdate);
    out.nextUpdate = ParseTime(nextUpdate);
  }
  // A missing list means nothing is revoked. A broken entry clears `out`, so the entries read
  // before it cannot pass for a full list.
  if (fields.ReadOptional(der::kSequence, revoked) && !ReadEntries(fields.Inside(revoked), out)) {
    out = Crl{};
    return Fail(error, revocation_text::kCrlMalformed);
  }
  if (!fields.ok()) return Fail(error, revocation_text::kCrlMalformed);
  out.der = top.Whole(list);
  out.tbs = body.Whole(tbs);
  out.issuer = fields.Whole(issuer);
  const std::vector<NameAttribute> names = ParseName(issuer.content, static_cast<size_t>(issuer.length));
  out.issuerName = CommonName(names);
  if (out.issuerName.empty()) out.issuerName = JoinName(names);
  out.thisUpdate = ParseTime(thisUpdate);
  out.signatureAlgorithm = body.Whole(algorithm);
  // The first content octet of a BIT STRING counts unused bits and is not signature; the length
  // check above guarantees it exists.
  out.signature.assign(signature.content + 1, signature.content + signature.length);
  return true;
}

bool CheckCrl(const Crl& crl, const CertFields& issuer, int64_t now, std::string& error) {
  if (crl.issuer != issuer.subject) return Fail(error, revocation_text::kCrlOtherIssuer);
  if (!SignedBy(issuer.der, crl.signatureAlgorithm, crl.tbs, crl.signature))
    return Fail(error, revocation_text::kCrlBadSignature);
  if (now != 0) {
    if (crl.thisUpdate > now + kClockSkew) return Fail(error, revocation_text::kCrlFuture);
    // With now = 10000, a nextUpdate of 9700 still passes (9700 + 300 is not below 10000) and 9699
    // is stale.
    if (crl.nextUpdate != 0 && crl.nextUpdate + kClockSkew < now)
      return Fail(error, revocation_text::kCrlStale);
  }
  return true;
}

const CrlEntry* FindRevoked(const Crl& crl, const Bytes& serial) {
  for (const CrlEntry& entry : crl.revoked) {
    if (entry.serial == serial) return &entry;
  }
  return nullptr;
}
