// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last gate before a signature reaches a document: does it verify under
// the key (RSA or EC) of the certificate the user chose? Every signer (card,
// PKCS#12, token) goes through this one check.
#include <string>

#include "base/bytes.h"
#include "crypto/x509.h"

enum class SignatureCheck {
  Valid,      // a SHA-256 signature of `data` under the certificate's key
  Mismatch,   // the signature does not verify under the certificate's key
  Unchecked,  // no RSA or EC key could be read from the certificate
};

// RSA keys: PKCS#1 v1.5, or RSASSA-PSS (MGF1-SHA-256, salt 32) when `pss`;
// EC keys: DER ECDSA.
SignatureCheck CheckSignature(const CertInfo& cert, const Bytes& data, const Bytes& signature,
                              bool pss = false);

// The name the mismatch message shows: subjectName, else subjectDn, else
// "(sin nombre)".
std::string CertDisplayName(const CertInfo& cert);

// "La clave que firmó no corresponde al certificado elegido (" + name + ").".
std::string KeyMismatchMessage(const CertInfo& cert);

// The acceptance rule of the signing dispatch: a valid signature is accepted,
// and so is one from a certificate without a readable key (the signing engine
// refuses those before it asks for a signature). On a mismatch the signature
// is wiped and cleared, `error` gets KeyMismatchMessage, and the result is
// false.
bool AcceptSignature(const CertInfo& cert, const Bytes& data, Bytes& signature, std::string& error,
                     bool pss = false);
