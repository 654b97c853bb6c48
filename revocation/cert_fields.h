// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces of an X.509 certificate (RFC 5280) that revocation checking
// needs: names and serial as they are encoded, the public key bits that an
// OCSP CertID hashes, the signed part, and where the issuer publishes its
// certificate, its OCSP responder and its CRL.
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

struct CertFields {
  Bytes der;
  Bytes tbs;     // the whole TBSCertificate element
  Bytes issuer;  // whole Name elements, compared byte for byte
  Bytes subject;
  Bytes serial;              // INTEGER content
  Bytes publicKeyBits;       // subjectPublicKey BIT STRING without its unused-bits byte
  Bytes signatureAlgorithm;  // the outer AlgorithmIdentifier, whole
  Bytes signature;           // BIT STRING content without the unused-bits byte
  int64_t notBefore = 0;
  int64_t notAfter = 0;
  std::string subjectName;                 // first CN, else the whole subject
  std::vector<std::string> ocspUrls;       // authorityInfoAccess id-ad-ocsp
  std::vector<std::string> caIssuersUrls;  // authorityInfoAccess id-ad-caIssuers
  std::vector<std::string> crlUrls;        // cRLDistributionPoints fullName URIs
  bool ocspSigning = false;                // extendedKeyUsage holds id-kp-OCSPSigning
  bool ocspNoCheck = false;                // id-pkix-ocsp-nocheck: a responder nobody asks about
  bool isCa = false;

  bool SelfIssued() const { return issuer == subject; }
};

// False for anything that is not a certificate. Never throws and never reads
// outside `der`.
bool ReadCertFields(const Bytes& der, CertFields& out);

// Whether `signerDer`'s key made `signature` over `data` with the algorithm
// `algorithm` (a whole AlgorithmIdentifier that names its hash: RSA PKCS#1
// v1.5, RSA-PSS or ECDSA with SHA-1/256/384/512).
bool SignedBy(const Bytes& signerDer, const Bytes& algorithm, const Bytes& data, const Bytes& signature);

// Whether `issuer` issued `certificate`: the names match and its key signed it.
bool IssuedBy(const CertFields& certificate, const CertFields& issuer);
