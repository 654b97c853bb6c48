// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// OCSP (RFC 6960): the request for one certificate, the answer read with our
// DER reader, and the checks an answer must pass before it is believed.
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "crypto/digest.h"
#include "revocation/cert_fields.h"

enum class CertStatus { Good, Revoked, Unknown };

// CertID ::= SEQUENCE { hashAlgorithm, issuerNameHash, issuerKeyHash, serialNumber }
struct OcspCertId {
  HashKind hash = HashKind::Sha1;
  Bytes nameHash;  // of the issuer's subject Name, whole
  Bytes keyHash;   // of the issuer's subjectPublicKey bits
  Bytes serial;    // INTEGER content
};

// The CertID of `certificate` issued by `issuer`, hashed with SHA-1 or SHA-256.
OcspCertId MakeCertId(const CertFields& certificate, const CertFields& issuer, HashKind hash);

// OCSPRequest { TBSRequest { requestList { Request { CertID } },
//   requestExtensions [2] { nonce } } }, unsigned. `nonce` (the octets of the
// id-pkix-ocsp-nonce OCTET STRING) may be empty: no extension then.
Bytes BuildOcspRequest(const OcspCertId& id, const Bytes& nonce);

struct OcspSingleResponse {
  OcspCertId id;
  CertStatus status = CertStatus::Unknown;
  int64_t revocationTime = 0;
  int64_t thisUpdate = 0;
  int64_t nextUpdate = 0;  // 0 when absent
};

struct OcspResponse {
  int status = -1;         // responseStatus: 0 successful, 1-6 the failures
  Bytes tbs;               // tbsResponseData, whole: what the responder signed
  Bytes responderName;     // byName: the whole Name; empty for byKey
  Bytes responderKeyHash;  // byKey: SHA-1 of the responder's key bits
  int64_t producedAt = 0;
  std::vector<OcspSingleResponse> responses;
  bool hasNonce = false;
  Bytes nonce;               // the extension's octets, as the request sent them
  Bytes signatureAlgorithm;  // OID content
  Bytes signature;
  std::vector<Bytes> certificates;
};

// Reads an OCSPResponse (a non-successful status reads too, with nothing
// else). False with a Spanish reason (no final period) when it is no OCSP
// answer. Never throws and never reads outside `der`.
bool ReadOcspResponse(const Bytes& der, OcspResponse& out, std::string& error);

// What a checked answer says of one certificate.
struct OcspVerdict {
  CertStatus status = CertStatus::Unknown;
  int64_t revocationTime = 0;
  int64_t thisUpdate = 0;
  int64_t nextUpdate = 0;
  int64_t producedAt = 0;
  std::string responderName;   // the subject CN of whoever signed the answer
  Bytes responderCertificate;  // the delegated responder's certificate; empty when the CA signed
};

struct OcspCheck {
  const CertFields* certificate = nullptr;
  const CertFields* issuer = nullptr;
  Bytes nonce;      // the nonce sent; empty: none is required (an answer read back later)
  int64_t now = 0;  // when freshness is judged; 0 skips freshness (stored answers)
};

// The answer is successful, signed by the issuer or
// by a responder whose certificate the issuer signed (RSA or ECDSA) and whose extended key
// usage holds id-kp-OCSPSigning, names `certificate`, echoes the nonce, and
// (with `now`) has a thisUpdate not in the future and a nextUpdate not past.
// False with a Spanish reason (no final period).
bool CheckOcspResponse(const OcspResponse& response, const OcspCheck& check, OcspVerdict& verdict,
                       std::string& error);
