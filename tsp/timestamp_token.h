#pragma once
// RFC 3161 answers and time-stamp tokens, read with our DER reader and
// checked with our RSA code. What is checked: the server's status; the token
// is a SignedData over a TSTInfo; the TSTInfo's SHA-256 imprint (and nonce,
// when one was sent) are ours; the signed attributes carry the TSTInfo's
// SHA-256 digest; their RSA PKCS#1 v1.5 SHA-256 signature verifies with the
// key of the certificate the token carries for its signer; that certificate's
// extended key usage is critical timeStamping and its validity covers the
// time stamped. Not checked: the chain of the server's certificate (whether
// the server is trusted is the verifier's question).
#include <cstdint>
#include <string>

#include "crypto/bytes.h"
#include "crypto/x509.h"

struct TimeStampToken {
  Bytes der;                // the whole token (a ContentInfo), for the CMS
  int64_t genTime = 0;      // seconds since the epoch, UTC
  std::string genTimeText;  // GeneralizedTime as the server wrote it
  std::string tsaName;      // subject name of the server's certificate
  CertInfo tsaCertificate;
};

// Checks a token against the imprint it must hold. `nonce` is the INTEGER
// content sent, or empty to skip the nonce (a token read back from a file).
// False with a Spanish reason (no final period) in `error`. Never throws and
// never reads outside `der`.
bool VerifyTimeStampToken(const Bytes& der, const uint8_t imprint[32], const Bytes& nonce,
                          TimeStampToken& token, std::string& error);

// TimeStampResp ::= SEQUENCE { status PKIStatusInfo, timeStampToken OPTIONAL }
// Granted (0) or grantedWithMods (1) with a token that passes
// VerifyTimeStampToken; any other status is a rejection whose message names
// the status, the server's text and the failure reasons.
bool ParseTimeStampResponse(const Bytes& der, const uint8_t imprint[32], const Bytes& nonce,
                            TimeStampToken& token, std::string& error);
