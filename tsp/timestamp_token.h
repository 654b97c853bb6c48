// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RFC 3161 answers and time-stamp tokens, read with our DER reader and
// checked with our RSA code. What is checked: the server's status; the token
// is a SignedData over a TSTInfo; the signed attributes carry the TSTInfo's
// digest; their RSA PKCS#1 v1.5 signature (SHA-1, SHA-256, SHA-384 or
// SHA-512) verifies with the key of the certificate the token carries for its
// signer; that certificate's extended key usage is critical timeStamping and
// its validity covers the time stamped; then the imprint (and the nonce, when
// one was sent) are the ones expected. Not checked here: the chain of the
// server's certificate (whether the server is trusted is the verifier's
// question, asked with `certificates`).
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "crypto/digest.h"
#include "crypto/x509.h"

struct TimeStampToken {
  Bytes der;                // the whole token (a ContentInfo), for the CMS
  int64_t genTime = 0;      // seconds since the epoch, UTC
  std::string genTimeText;  // GeneralizedTime as the server wrote it
  std::string tsaName;      // subject name of the server's certificate
  CertInfo tsaCertificate;
  HashKind imprintHash = HashKind::Unknown;  // the TSTInfo's messageImprint
  Bytes imprint;
  Bytes nonce;                                // INTEGER value without leading zeros; empty when absent
  HashKind signerDigest = HashKind::Unknown;  // the digest the TSA signed with
  std::vector<Bytes> certificates;            // every certificate the token carries
};

// Reads a token and checks everything in it but what it stamps: the
// structure, the signature and the server's certificate as above. The imprint
// (in any hash of HashKind) and the nonce are left for the caller to compare.
// False with a Spanish reason (no final period) in `error`. Never throws and
// never reads outside `der`.
bool ReadTimeStampToken(const Bytes& der, TimeStampToken& token, std::string& error);

// ReadTimeStampToken, then the imprint must be SHA-256 and equal `imprint`,
// the nonce `nonce` (the INTEGER content sent; empty skips it), and the TSA
// must not have signed with SHA-1: a token we embed must hold everywhere.
bool VerifyTimeStampToken(const Bytes& der, const uint8_t imprint[32], const Bytes& nonce,
                          TimeStampToken& token, std::string& error);

// TimeStampResp ::= SEQUENCE { status PKIStatusInfo, timeStampToken OPTIONAL }
// Granted (0) or grantedWithMods (1) with a token that passes
// VerifyTimeStampToken; any other status is a rejection whose message names
// the status, the server's text and the failure reasons.
bool ParseTimeStampResponse(const Bytes& der, const uint8_t imprint[32], const Bytes& nonce,
                            TimeStampToken& token, std::string& error);
