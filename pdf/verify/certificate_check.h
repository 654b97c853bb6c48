// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a verifier needs of a certificate beyond CertInfo, the signature of a
// certificate checked against its issuer's key (RSA or ECDSA), trust anchors and the
// chain from a signer to one of them.
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "crypto/x509.h"

// RFC 5280 4.1 pieces, copied out of the DER.
struct CertificateParts {
  Bytes tbs;     // the whole TBSCertificate element (what the issuer signed)
  Bytes issuer;  // whole Name elements, compared byte for byte
  Bytes subject;
  Bytes serial;                     // INTEGER content
  Bytes signatureAlgorithm;         // OID content of the outer signatureAlgorithm
  Bytes signatureAlgorithmElement;  // the whole AlgorithmIdentifier, parameters included
  Bytes signature;                  // BIT STRING content without the unused-bits byte
  Bytes subjectKeyId;               // extension 2.5.29.14, empty when absent
};

bool ReadCertificateParts(const Bytes& der, CertificateParts& out);

// The result of checking one certificate's signature with a would-be issuer.
enum class CertSignatureCheck { Valid, Invalid, Unsupported };
CertSignatureCheck CheckCertificateSignature(const CertificateParts& certificate, const Bytes& issuerDer);

struct TrustAnchor {
  CertInfo info;
  CertificateParts parts;
};

// A set of trusted certificates, loaded once and then only read (shared by
// worker threads).
class TrustStore {
 public:
  // A PEM or DER certificate file, or every such file in a folder (not
  // recursive). Returns how many new certificates it added.
  size_t AddPath(const std::string& path);
  // Certificates given as bytes (one DER certificate, or PEM text with any
  // number of them).
  size_t AddBytes(const Bytes& bytes);
  const std::vector<TrustAnchor>& Anchors() const { return anchors_; }
  bool Contains(const Bytes& der) const;

 private:
  bool AddDer(const Bytes& der);
  std::vector<TrustAnchor> anchors_;
};

// The system store (/etc/ssl/certs, PEM files only) plus the user's folder
// ($XDG_CONFIG_HOME/sellora/confianza, else ~/.config/sellora/confianza; PEM
// or DER), plus `extra` paths (the command line's --confianza).
TrustStore LoadTrustStore(const std::vector<std::string>& extra, bool withSystemStore = true);

// The user's trust folder as above ("" when neither variable is set).
std::string UserTrustFolder();

struct ChainResult {
  bool trusted = false;
  std::vector<CertInfo> path;  // the signer first, the anchor last when trusted
  std::string problem;         // why it is not trusted (one line), empty when trusted
  bool issuersValidAt = true;  // every certificate above the signer valid at the time
};

// Builds the chain from `signer` through `pool` (the CMS's certificates) to an
// anchor, checking each signature with the issuer's key, at most ten
// levels. `atTime` (seconds since the epoch) is the time the issuers'
// validity is judged at.
ChainResult BuildChain(const CertInfo& signer, const std::vector<Bytes>& pool, const TrustStore& store,
                       int64_t atTime);

// notBefore <= time <= notAfter (unknown bounds do not fail).
bool ValidAt(const CertInfo& info, int64_t time);
