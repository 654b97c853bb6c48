// SPDX-License-Identifier: GPL-3.0-or-later
#include "certs/signature_check.h"

#include "base/wipe.h"
#include "certs/texts.h"
#include "crypto/ecdsa.h"
#include "crypto/public_key.h"
#include "crypto/rsa.h"
#include "crypto/sha256.h"
#include "crypto/signature_check.h"

namespace {
// What the PSS signatures we ask for carry (RFC 4056 3.1 for SHA-256).
constexpr size_t kPssSaltLength = 32;
}  // namespace

// Verifies a signature with the public key read from a certificate and turns the outcome into a
// yes or no for the signer. AcceptSignature relies on CheckSignature and, on a mismatch alone,
// builds the error text from the certificate's display name and wipes the signature.
SignatureCheck CheckSignature(const CertInfo& cert, const Bytes& data, const Bytes& signature, bool pss) {
  PublicKey key;
  if (!ExtractPublicKey(cert.der, key)) return SignatureCheck::Unchecked;
  // The EC and PSS branches take this digest; the last branch passes `data` itself.
  const Bytes digest = Sha256(data);
  bool ok = false;
  // The key kind is tested first, so `pss` has no effect on an EC key.
  if (key.kind == KeyKind::Ec) {
    ok = EcdsaVerifyDigest(key.curve, key.point, digest, signature);
  } else if (pss) {
    ok = RsaPssVerifyDigest(key.modulus, key.exponent, signature, HashKind::Sha256, digest, HashKind::Sha256,
                            kPssSaltLength);
  } else {
    ok = RsaVerifySha256(key.modulus, key.exponent, signature, data);
  }
  return ok ? SignatureCheck::Valid : SignatureCheck::Mismatch;
}

std::string CertDisplayName(const CertInfo& cert) {
  if (!cert.subjectName.empty()) return cert.subjectName;
  if (!cert.subjectDn.empty()) return cert.subjectDn;
  return certs_text::kNoName;
}

std::string KeyMismatchMessage(const CertInfo& cert) {
  return certs_text::KeyMismatch(CertDisplayName(cert));
}

bool AcceptSignature(const CertInfo& cert, const Bytes& data, Bytes& signature, std::string& error,
                     bool pss) {
  // Unchecked passes as well as Valid; on both, `error` and `signature` stay as the caller had
  // them.
  if (CheckSignature(cert, data, signature, pss) != SignatureCheck::Mismatch) return true;
  error = KeyMismatchMessage(cert);
  Wipe(signature);
  return false;
}
