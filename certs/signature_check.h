// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last gate before a signature reaches a document: does it verify under
// the RSA key of the certificate the user chose? Every signer (card, PKCS#12,
// system store) goes through this one check.
#include <string>

#include "base/bytes.h"
#include "crypto/x509.h"

enum class SignatureCheck {
  Valid,     // RSASSA-PKCS1-v1_5 + SHA-256 of `data` under the certificate's key
  Mismatch,  // an RSA certificate, but the signature does not verify under it
  NotRsa,    // no RSA key could be read from the certificate: nothing checked
};

SignatureCheck CheckSignature(const CertInfo& cert, const Bytes& data, const Bytes& signature);

// The name the mismatch message shows: subjectName, else subjectDn, else
// "(sin nombre)".
std::string CertDisplayName(const CertInfo& cert);

// "La clave que firmó no corresponde al certificado elegido (" + name + ").".
std::string KeyMismatchMessage(const CertInfo& cert);

// The acceptance rule of the signing dispatch: a valid signature is accepted,
// and so is one from a certificate without a readable RSA key (it cannot be
// checked). On a mismatch the signature is wiped and cleared, `error` gets
// KeyMismatchMessage, and the result is false.
bool AcceptSignature(const CertInfo& cert, const Bytes& data, Bytes& signature, std::string& error);
