// SPDX-License-Identifier: GPL-3.0-or-later
#include "certs/signature_check.h"

#include "base/wipe.h"
#include "certs/texts.h"
#include "crypto/rsa.h"

SignatureCheck CheckSignature(const CertInfo& cert, const Bytes& data, const Bytes& signature) {
  Bytes modulus;
  Bytes exponent;
  if (!ExtractRsaPublicKey(cert.der, modulus, exponent)) return SignatureCheck::NotRsa;
  return RsaVerifySha256(modulus, exponent, signature, data) ? SignatureCheck::Valid
                                                             : SignatureCheck::Mismatch;
}

std::string CertDisplayName(const CertInfo& cert) {
  if (!cert.subjectName.empty()) return cert.subjectName;
  if (!cert.subjectDn.empty()) return cert.subjectDn;
  return certs_text::kNoName;
}

std::string KeyMismatchMessage(const CertInfo& cert) {
  return certs_text::KeyMismatch(CertDisplayName(cert));
}

bool AcceptSignature(const CertInfo& cert, const Bytes& data, Bytes& signature, std::string& error) {
  if (CheckSignature(cert, data, signature) != SignatureCheck::Mismatch) return true;
  error = KeyMismatchMessage(cert);
  Wipe(signature);
  return false;
}
