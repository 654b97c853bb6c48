// SPDX-License-Identifier: GPL-3.0-or-later
#include "revocation/revocation_check.h"

#include <algorithm>

#include "base/decimal.h"
#include "base/moment_text.h"
#include "crypto/pem.h"
#include "net/http_client.h"
#include "revocation/crl.h"
#include "revocation/texts.h"
#include "tsp/timestamp_request.h"
#include "tsp/tsa_client.h"

namespace {

// Gathers the proof that certificates were not revoked, from the network or from stored answers.
// CollectValidationData walks each leaf up to its root, finding each issuer in the pool or by
// download, and has CollectFor obtain and file the evidence for every certificate below the root.
// FetchRevocation chooses between OCSP and CRL, and both ways go through Get and then the read and
// check functions of their format. FindStoredRevocation repeats those checks offline, without
// nonce or freshness.
constexpr const char* kOcspRequestType = "application/ocsp-request";  // RFC 6960 A.1
constexpr const char* kOcspResponseType = "application/ocsp-response";
constexpr long kHttpOk = 200;
constexpr int kMaxChainLength = 10;

// One transport for all downloads: a null postBody leaves the request's default method, otherwise
// the octets are posted as an OCSP request. `limit` caps the answer's size, and `body` is written
// only on success.
bool Get(const std::string& url, const RevocationSettings& settings, size_t limit, const Bytes* postBody,
         Bytes& body, std::string& error) {
  HttpRequest request;
  request.url = url;
  request.timeoutMs = settings.timeoutMs;
  request.maxAnswerSize = limit;
  request.caFile = settings.caFile;
  if (postBody != nullptr) {
    request.method = HttpMethod::Post;
    request.contentType = kOcspRequestType;
    request.accept = kOcspResponseType;
    request.body = *postBody;
  }
  HttpAnswer answer;
  HttpError httpError;
  if (!HttpPerform(request, answer, httpError)) {
    error = HttpErrorText(httpError, request);
    return false;
  }
  // Only 200 counts; an answer such as 204 or 404 is reported with the server's origin and the
  // status number.
  if (answer.status != kHttpOk) {
    error = revocation_text::HttpStatus(HttpUrlOrigin(url), Decimal(answer.status));
    return false;
  }
  body = std::move(answer.body);
  return true;
}

bool AskOcsp(const std::string& url, const CertFields& certificate, const CertFields& issuer,
             const RevocationSettings& settings, int64_t now, RevocationEvidence& evidence,
             std::string& error) {
  const Bytes nonce = RandomNonce();
  // An empty nonce must stop here: BuildOcspRequest would leave the extension out and
  // CheckOcspResponse would take it as no nonce required, so a replayed answer could pass.
  if (nonce.empty()) {
    error = revocation_text::kNoRandom;
    return false;
  }
  const Bytes request = BuildOcspRequest(MakeCertId(certificate, issuer, settings.certIdHash), nonce);
  Bytes body;
  if (!Get(url, settings, kMaxOcspAnswerSize, &request, body, error)) return false;
  OcspResponse response;
  OcspVerdict verdict;
  const OcspCheck check{&certificate, &issuer, nonce, now};
  if (!ReadOcspResponse(body, response, error) || !CheckOcspResponse(response, check, verdict, error))
    return false;
  // Evidence is written only after the answer has passed, so a failed URL leaves nothing behind
  // for the next one that FetchRevocation tries.
  evidence.source = RevocationSource::Ocsp;
  evidence.der = std::move(body);
  evidence.status = verdict.status;
  evidence.revocationTime = verdict.revocationTime;
  evidence.thisUpdate = verdict.thisUpdate;
  evidence.producer = verdict.responderName;
  evidence.responderCertificate = verdict.responderCertificate;
  return true;
}

bool AskCrl(const std::string& url, const CertFields& certificate, const CertFields& issuer,
            const RevocationSettings& settings, int64_t now, RevocationEvidence& evidence,
            std::string& error) {
  Bytes body;
  if (!Get(url, settings, kMaxCrlAnswerSize, nullptr, body, error)) return false;
  Crl crl;
  if (!ReadCrl(body, crl, error) || !CheckCrl(crl, issuer, now, error)) return false;
  // `entry` points into crl.revoked. Moving crl.der out below does not disturb it, but `crl` must
  // stay alive while it is used.
  const CrlEntry* entry = FindRevoked(crl, certificate.serial);
  evidence.source = RevocationSource::Crl;
  // A CRL lists only revoked certificates, so absence from a checked list reads as Good; this path
  // never yields Unknown.
  evidence.status = entry != nullptr ? CertStatus::Revoked : CertStatus::Good;
  evidence.revocationTime = entry != nullptr ? entry->revocationTime : 0;
  evidence.thisUpdate = crl.thisUpdate;
  evidence.producer = crl.issuerName;
  evidence.der = std::move(crl.der);
  return true;
}

// Servers deliver certificates as DER or as PEM. The octets are tried as DER first, then as text,
// where the first CERTIFICATE block that parses is taken.
bool ParseFetchedCertificate(const Bytes& body, CertFields& out) {
  if (ReadCertFields(body, out)) return true;
  const std::string text(body.begin(), body.end());
  for (const Bytes& der : PemBlocks(text, "CERTIFICATE")) {
    if (ReadCertFields(der, out)) return true;
  }
  return false;
}

// Compares whole contents, so a CRL that serves several certificates of one CA is stored once.
// Empty items are dropped.
void AddOnce(std::vector<Bytes>& list, const Bytes& item) {
  if (!item.empty() && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

std::string FailedFor(const CertFields& certificate, const std::string& cause) {
  return revocation_text::Failed(certificate.subjectName, cause);
}

// The revocation data of one certificate into `out`.
bool CollectFor(const CertFields& certificate, const CertFields& issuer, const RevocationSettings& settings,
                int64_t now, ValidationSet& out, std::string& error) {
  RevocationEvidence evidence;
  std::string cause;
  if (!FetchRevocation(certificate, issuer, settings, now, evidence, cause)) {
    error = FailedFor(certificate, cause);
    return false;
  }
  // Unknown ends the collection with an error, whereas Revoked does not: it is recorded, its
  // evidence is kept, and the caller learns of it from out.revoked.
  if (evidence.status == CertStatus::Unknown) {
    error = FailedFor(certificate, revocation_text::kUnknownStatus);
    return false;
  }
  if (evidence.status == CertStatus::Revoked) {
    out.revoked.push_back(
        revocation_text::Revoked(certificate.subjectName, MomentText(evidence.revocationTime)));
    // Pushed together with the text above, so the same index in both lists means the same
    // certificate.
    out.revocationTimes.push_back(evidence.revocationTime);
  }
  AddOnce(evidence.source == RevocationSource::Ocsp ? out.ocsps : out.crls, evidence.der);
  // Empty for a CRL and for an answer the CA signed itself; in both cases no further certificate
  // is involved.
  if (evidence.responderCertificate.empty()) return true;
  AddOnce(out.certificates, evidence.responderCertificate);
  // A delegated responder is checked by its CRL unless it says nobody need ask.
  CertFields responder;
  if (!ReadCertFields(evidence.responderCertificate, responder) || responder.ocspNoCheck ||
      responder.crlUrls.empty())
    return true;
  RevocationEvidence responderEvidence;
  // The same issuer is used for the responder's CRL because CheckOcspResponse accepts a delegated
  // responder only if that issuer signed it. When no URL works, `cause` holds the last one's
  // reason.
  for (const std::string& url : responder.crlUrls) {
    if (AskCrl(url, responder, issuer, settings, now, responderEvidence, cause)) {
      AddOnce(out.crls, responderEvidence.der);
      return true;
    }
  }
  error = FailedFor(responder, cause);
  return false;
}

}  // namespace

bool FetchRevocation(const CertFields& certificate, const CertFields& issuer,
                     const RevocationSettings& settings, int64_t now, RevocationEvidence& evidence,
                     std::string& error) {
  evidence = RevocationEvidence{};
  std::string first;
  // A certificate that names a responder is judged by it: its CRL is no
  // fallback for an answer that failed its checks.
  if (!certificate.ocspUrls.empty()) {
    for (const std::string& url : certificate.ocspUrls) {
      std::string problem;
      if (AskOcsp(url, certificate, issuer, settings, now, evidence, problem)) return true;
      // The first problem is the one reported, so failures of later URLs do not hide it.
      if (first.empty()) first = problem;
    }
    error = first;
    return false;
  }
  for (const std::string& url : certificate.crlUrls) {
    std::string problem;
    if (AskCrl(url, certificate, issuer, settings, now, evidence, problem)) return true;
    if (first.empty()) first = problem;
  }
  // Still empty here only if no CRL URL gave a reason, as when the certificate lists none; the
  // message then says there is no source.
  error = first.empty() ? revocation_text::NoSource(certificate.subjectName) : first;
  return false;
}

bool FetchIssuer(const CertFields& certificate, const RevocationSettings& settings, CertFields& issuer,
                 std::string& error) {
  // Set beforehand so that a certificate without issuer URLs still fails with a reason. Each
  // failed URL then overwrites it, so the last problem is reported.
  error = revocation_text::NoIssuer(certificate.subjectName);
  for (const std::string& url : certificate.caIssuersUrls) {
    Bytes body;
    std::string problem;
    if (!Get(url, settings, kMaxCertificateAnswerSize, nullptr, body, problem)) {
      error = problem;
      continue;
    }
    if (!ParseFetchedCertificate(body, issuer)) {
      error = revocation_text::kIssuerMalformed;
      continue;
    }
    // A download counts only if it really issued the certificate. `issuer` may hold a rejected
    // candidate after false, so it is for use only after true.
    if (IssuedBy(certificate, issuer)) return true;
    error = revocation_text::NoIssuer(certificate.subjectName);
  }
  return false;
}

bool FindIssuer(const CertFields& certificate, const std::vector<CertFields>& pool,
                const RevocationSettings& settings, CertFields& issuer, std::string& error) {
  for (const CertFields& candidate : pool) {
    // The certificate itself is passed over, because taking it as its own issuer would keep the
    // chain walk in place. A match in the pool avoids a download.
    if (candidate.der != certificate.der && IssuedBy(certificate, candidate)) {
      issuer = candidate;
      return true;
    }
  }
  return FetchIssuer(certificate, settings, issuer, error);
}

bool CollectValidationData(const std::vector<Bytes>& leaves, const std::vector<Bytes>& pool,
                           const RevocationSettings& settings, int64_t now, ValidationSet& out,
                           std::string& error) {
  std::vector<CertFields> known;
  for (const Bytes& der : pool) {
    CertFields fields;
    if (ReadCertFields(der, fields)) known.push_back(std::move(fields));
  }
  std::vector<Bytes> done;  // certificates whose revocation is already in `out`
  for (const Bytes& leaf : leaves) {
    CertFields current;
    if (!ReadCertFields(leaf, current)) continue;
    for (int depth = 0;; ++depth) {
      // Depth counts from the leaf at 0: leaf, intermediate and root use 0, 1 and 2. Ten
      // certificates fit, and an eleventh ends the walk, which also stops chains that loop.
      if (depth == kMaxChainLength) {
        error = revocation_text::Failed(current.subjectName, revocation_text::kChainTooLong);
        return false;
      }
      // Added before the root test, so the root is part of the collected certificates too.
      AddOnce(out.certificates, current.der);
      // Matching names alone do not make a root: a CA certificate that carries its own name but
      // was signed with another key fails the signature test, and the walk goes on to its issuer.
      if (current.SelfIssued() &&
          SignedBy(current.der, current.signatureAlgorithm, current.tbs, current.signature))
        break;  // a root is trusted or not; nobody revokes it
      CertFields issuer;
      std::string problem;
      if (!FindIssuer(current, known, settings, issuer, problem)) {
        error = FailedFor(current, problem);
        return false;
      }
      // Lets later leaves find a downloaded issuer without the network. It has to come before
      // `issuer` is moved into `current` below.
      known.push_back(issuer);
      // Leaves often share intermediates. With two leaves under one CA, that CA's revocation is
      // fetched once, while the second walk still climbs to the root.
      if (std::find(done.begin(), done.end(), current.der) == done.end()) {
        if (!CollectFor(current, issuer, settings, now, out, error)) return false;
        done.push_back(current.der);
      }
      current = std::move(issuer);
    }
  }
  return true;
}

bool FindStoredRevocation(const CertFields& certificate, const CertFields& issuer,
                          const std::vector<Bytes>& ocsps, const std::vector<Bytes>& crls,
                          RevocationEvidence& evidence) {
  evidence = RevocationEvidence{};
  std::string ignored;
  // OCSP answers are tried before CRLs, and the first that passes decides, whatever status it
  // gives. Those that fail, including ones about other certificates, are skipped and their reasons
  // dropped.
  for (const Bytes& der : ocsps) {
    OcspResponse response;
    OcspVerdict verdict;
    // The empty nonce and the time 0 switch off the nonce and freshness checks; identity,
    // signature and delegation are still verified.
    const OcspCheck check{&certificate, &issuer, {}, 0};
    if (!ReadOcspResponse(der, response, ignored) || !CheckOcspResponse(response, check, verdict, ignored))
      continue;
    evidence.source = RevocationSource::Ocsp;
    evidence.der = der;
    evidence.status = verdict.status;
    evidence.revocationTime = verdict.revocationTime;
    evidence.thisUpdate = verdict.thisUpdate;
    evidence.producer = verdict.responderName;
    evidence.responderCertificate = verdict.responderCertificate;
    return true;
  }
  for (const Bytes& der : crls) {
    Crl crl;
    // Passing 0 as the time skips the date checks, but the list must still name this issuer and
    // carry its signature.
    if (!ReadCrl(der, crl, ignored) || !CheckCrl(crl, issuer, 0, ignored)) continue;
    const CrlEntry* entry = FindRevoked(crl, certificate.serial);
    evidence.source = RevocationSource::Crl;
    evidence.der = der;
    evidence.status = entry != nullptr ? CertStatus::Revoked : CertStatus::Good;
    evidence.revocationTime = entry != nullptr ? entry->revocationTime : 0;
    evidence.thisUpdate = crl.thisUpdate;
    evidence.producer = crl.issuerName;
    return true;
  }
  return false;
}
