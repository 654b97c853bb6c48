// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asking whether certificates are revoked, over the HTTP client with the
// time-stamp client's limits (http/https only, no redirects, a size cap, 20 s):
// the OCSP responder the certificate names, else its CRL; the issuer's
// certificate from caIssuers when the chain lacks it. Every answer is checked
// (ocsp.h, crl.h) before it is used or kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "revocation/cert_fields.h"
#include "revocation/ocsp.h"

struct RevocationSettings {
  long timeoutMs = 20000;
  std::string caFile;                    // PEM CA bundle for https instead of the system store
  HashKind certIdHash = HashKind::Sha1;  // what every responder understands
};

inline constexpr size_t kMaxOcspAnswerSize = 64 * 1024;
inline constexpr size_t kMaxCrlAnswerSize = 8 << 20;  // national CAs publish CRLs of a few MiB
inline constexpr size_t kMaxCertificateAnswerSize = 64 * 1024;

enum class RevocationSource { Ocsp, Crl };

// What one checked answer says of one certificate.
struct RevocationEvidence {
  RevocationSource source = RevocationSource::Ocsp;
  Bytes der;  // the OCSP response or the CRL, as received
  CertStatus status = CertStatus::Unknown;
  int64_t revocationTime = 0;
  int64_t thisUpdate = 0;
  std::string producer;        // the responder's or the CRL issuer's name
  Bytes responderCertificate;  // a delegated OCSP responder's certificate
};

// OCSP with a fresh nonce at every URL of the certificate's AIA in turn (the
// first that answers well counts); only when it names none, its CRL. False
// with a Spanish reason (no final period) in `error`.
bool FetchRevocation(const CertFields& certificate, const CertFields& issuer,
                     const RevocationSettings& settings, int64_t now, RevocationEvidence& evidence,
                     std::string& error);

// The issuer's certificate from the certificate's caIssuers URLs (DER or PEM),
// checked to have signed it.
bool FetchIssuer(const CertFields& certificate, const RevocationSettings& settings, CertFields& issuer,
                 std::string& error);

// The issuer of `certificate` among `pool` (names match, signature holds),
// else fetched. False when none is found.
bool FindIssuer(const CertFields& certificate, const std::vector<CertFields>& pool,
                const RevocationSettings& settings, CertFields& issuer, std::string& error);

// What a long-term signature keeps: certificates, OCSP responses and CRLs.
struct ValidationSet {
  std::vector<Bytes> certificates;
  std::vector<Bytes> ocsps;
  std::vector<Bytes> crls;
  // Certificates found revoked: "el certificado de X está revocado desde el …".
  std::vector<std::string> revoked;
  std::vector<int64_t> revocationTimes;  // one per `revoked`
};

// The chain of every certificate of `leaves` (up to a self-signed root, from
// `pool` and caIssuers), and the revocation data of every certificate in them
// but the roots, and of delegated OCSP responders that allow it. False with a
// Spanish message (ending in a period) when a certificate has no issuer to be
// found, names no OCSP responder or CRL, or its answer fails a check; a
// revoked certificate is not a failure here (see `revoked`).
bool CollectValidationData(const std::vector<Bytes>& leaves, const std::vector<Bytes>& pool,
                           const RevocationSettings& settings, int64_t now, ValidationSet& out,
                           std::string& error);

// Evidence found among stored answers (a DSS) for `certificate`: the first
// OCSP response that passes CheckOcspResponse (no nonce, no freshness), else
// the first CRL of its issuer that passes CheckCrl. False when none speaks of it.
bool FindStoredRevocation(const CertFields& certificate, const CertFields& issuer,
                          const std::vector<Bytes>& ocsps, const std::vector<Bytes>& crls,
                          RevocationEvidence& evidence);
