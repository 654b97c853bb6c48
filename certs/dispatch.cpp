// SPDX-License-Identifier: GPL-3.0-or-later
#include "certs/dispatch.h"

#include "base/wipe.h"
#include "card/dnie_sign.h"
#include "card/texts.h"
#include "certs/pkcs12.h"
#include "certs/signature_check.h"
#include "certs/texts.h"
#include "crypto/public_key.h"
#include "token/pkcs11_tokens.h"

namespace {

// The signature of the signer that holds the record's key; empty with the
// signer's reason (or `fallback` when it gave none) in `error`.
Bytes SignByOrigin(const CertRecord& record, const SignerSettings& settings, const Bytes& data,
                   std::string& error) {
  std::string signerError;
  Bytes signature;
  const char* fallback = "";
  switch (record.origin) {
    case CertOrigin::Dnie:
      if (settings.pin.empty()) {
        error = card_text::kPinNeeded;
        return {};
      }
      signature = SignWithDnie(record.readerName, record.cert, data, settings.pin, signerError);
      fallback = certs_text::kCardDidNotSign;
      break;
    case CertOrigin::Pkcs12:
      signature = SignWithPkcs12(settings.p12Path, settings.p12Password, data, signerError,
                                 SignsWithPss(record, settings));
      fallback = certs_text::kPkcs12DidNotSign;
      break;
    case CertOrigin::Token:
    case CertOrigin::Nss: {
      PublicKey key;
      ExtractPublicKey(record.cert.der, key);
      TokenSigner token;
      if (token.Open(record.tokenPlace, signerError) && token.Login(settings.pin, signerError))
        signature =
            token.Sign(record.tokenPlace.keyId, key.kind, SignsWithPss(record, settings), data, signerError);
      fallback = certs_text::kTokenDidNotSign;
      break;
    }
    default: error = certs_text::kUnknownOrigin; return {};
  }
  if (signature.empty()) error = signerError.empty() ? fallback : signerError;
  return signature;
}

}  // namespace

bool SignsWithPss(const CertRecord& record, const SignerSettings& settings) {
  if (record.origin == CertOrigin::Dnie) return false;
  return settings.rsaPss || record.rsaPssOnly;
}

void WipeSignerSecrets(SignerSettings& settings) {
  Wipe(settings.pin);
  Wipe(settings.p12Password);
}

bool SignWithRecord(const CertRecord& record, const SignerSettings& settings, const Bytes& data,
                    Bytes& signature, std::string& error) {
  signature.clear();
  error.clear();
  if (data.empty()) {
    error = card_text::kNoData;
    return false;
  }
  if (!IsUsableRecord(record)) {
    error = certs_text::kChosenInvalid;
    return false;
  }
  signature = SignByOrigin(record, settings, data, error);
  if (signature.empty()) return false;
  // Every origin is checked, the card too: a key other than the one shown
  // to the user must never reach the document.
  return AcceptSignature(record.cert, data, signature, error, SignsWithPss(record, settings));
}

Bytes RunSignerCallback(const CertRecord& record, const SignerSettings& settings, const Bytes& data,
                        std::string& error) {
  Bytes signature;
  if (!SignWithRecord(record, settings, data, signature, error)) return {};
  return signature;
}

std::function<Bytes(const Bytes&, std::string&)> MakeSignerCallback(const CertRecord& record,
                                                                    const SignerSettings& settings) {
  return [&record, &settings](const Bytes& data, std::string& error) {
    return RunSignerCallback(record, settings, data, error);
  };
}
