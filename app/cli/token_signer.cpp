// SPDX-License-Identifier: GPL-3.0-or-later
// The token signer of "firmar --certificado token:.../nss:...": a
// certificate of a PKCS#11 token or of the browser's store, found again by
// its identifier. One login for the whole batch: the session stays open
// from the first input to the last. The PIN counter's state is said before
// the PIN is read, and a locked PIN is never tried.
#include <unistd.h>

#include "app/cli/cli.h"
#include "app/cli/texts.h"
#include "base/wipe.h"
#include "certs/cert_record.h"
#include "certs/discovery.h"
#include "certs/signature_check.h"
#include "certs/texts.h"
#include "crypto/public_key.h"
#include "token/pkcs11_tokens.h"

namespace {

class TokenCliSigner : public CliSigner {
 public:
  bool Open(const CliOptionValues& values, CliIo& io, std::string& error) {
    SignerSettings settings;
    AddTokenSources(values, settings);
    settings.rsaPss = WantsRsaPss(values);
    TokenSources sources;
    sources.registered = settings.registeredModules;
    sources.modules = settings.pkcs11Modules;
    sources.nssFolders = FindNssFolders();
    sources.nssFolders.insert(sources.nssFolders.end(), settings.nssFolders.begin(),
                              settings.nssFolders.end());
    const std::string wanted = values.at("--certificado");
    TokenListing token;
    TokenCertificate found;
    // The module that holds it stays loaded for the whole batch.
    const auto match = [&wanted](const TokenListing& listing, const TokenCertificate& certificate) {
      return RecordIdentifier(TokenRecord(listing, certificate)) == wanted;
    };
    std::string problems;
    if (!token_.OpenMatching(sources, match, token, found, problems)) {
      error = cli_text::NoSuchCertificate(wanted);
      if (!problems.empty()) error += " " + problems;
      return false;
    }
    record_ = TokenRecord(token, found);
    if (!ParseCertificate(found.der, record_.cert)) {
      error = certs_text::kChosenInvalid;
      return false;
    }
    pss_ = ::SignsWithPss(record_, settings);
    PublicKey key;
    ExtractPublicKey(record_.cert.der, key);
    kind_ = key.kind;
    const PinState state = token_.Pin();
    if (state == PinState::Locked) {
      error = PinStateText(state);
      return false;
    }
    std::string pin;
    if (token_.NeedsPin()) {
      std::string problem;
      if (!SecretFromTerminalAllowed(values, "--pin-desde", cli_text::kTokenPinSecret, io, problem)) {
        error = problem;
        return false;
      }
      if (state != PinState::Ok) std::fprintf(io.err, "%s\n", PinStateText(state));
      const std::string prompt =
          record_.origin == CertOrigin::Nss
              ? cli_text::MasterPasswordPrompt(NssProfileName(record_.tokenPlace.nssDirectory))
              : cli_text::TokenPinPrompt(record_.tokenPlace.tokenLabel);
      if (!ReadSecretOption(values, "--pin-desde", prompt, io, pin, error)) return false;
    }
    const bool in = token_.Login(pin, error);
    Wipe(pin);
    return in;
  }

  const CertInfo& Certificate() const override { return record_.cert; }

  Bytes Sign(const Bytes& data, std::string& error) override {
    Bytes signature = token_.Sign(record_.tokenPlace.keyId, kind_, pss_, data, error);
    if (signature.empty()) {
      if (error.empty()) error = certs_text::kTokenDidNotSign;
      return {};
    }
    if (!AcceptSignature(record_.cert, data, signature, error, pss_)) return {};
    return signature;
  }

  bool SignsWithPss() const override { return pss_; }

 private:
  CertRecord record_;
  TokenSigner token_;
  KeyKind kind_ = KeyKind::Unknown;
  bool pss_ = false;
};

}  // namespace

void AddTokenSources(const CliOptionValues& values, SignerSettings& settings) {
  settings.registeredModules = true;
  settings.pkcs11Modules = RepeatedValues(values, "--pkcs11");
  settings.browserStores = true;
  settings.nssFolders = RepeatedValues(values, "--nss");
}

std::unique_ptr<CliSigner> OpenTokenSigner(const CliOptionValues& values, size_t signatures, CliIo& io,
                                           std::string& error) {
  (void)signatures;  // a token keeps its session for any number
  auto signer = std::make_unique<TokenCliSigner>();
  if (!signer->Open(values, io, error)) return nullptr;
  return signer;
}
