// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Key sources that speak PKCS#11: the modules p11-kit registers (OpenSC and
// vendors put theirs in /usr/share/p11-kit/modules), modules named by path,
// and NSS databases (Firefox profiles, ~/.pki/nssdb) opened read-only through
// NSS's own softoken module with its configuration string. Listing finds each
// token's certificates whose private key is on it (matched by CKA_ID);
// `TokenSigner` logs in once and signs many times (a batch).
//
// Secrets: the PIN or master password is handed to C_Login and to nothing
// else; callers wipe their copy. Nothing here logs or keeps it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "crypto/public_key.h"

// The PIN counter as the token tells it (CKF_USER_PIN_* flags).
enum class PinState { Ok, CountLow, FinalTry, Locked };

// Where a key lives: enough to find the token and the key again in a later
// run of the module (slot numbers may change between runs).
struct TokenKeyPlace {
  std::string module;        // the module's file; empty for an NSS database
  std::string nssDirectory;  // the NSS database's folder; empty for a module
  std::string tokenLabel;    // CK_TOKEN_INFO label, trailing blanks removed
  std::string tokenSerial;
  Bytes keyId;  // CKA_ID of the certificate and its private key
};

struct TokenCertificate {
  Bytes der;
  std::string label;  // CKA_LABEL (NSS: the nickname)
  TokenKeyPlace place;
  // A private key with this CKA_ID was seen (false when the token hides its
  // keys until the login).
  bool keyConfirmed = false;
};

struct TokenListing {
  TokenKeyPlace token;  // keyId empty
  bool loginRequired = false;
  bool protectedPath = false;  // a PIN pad or other reader-side entry
  PinState pin = PinState::Ok;
  // The token signs RSA only with PSS (no PKCS#1 v1.5 mechanism).
  bool rsaPssOnly = false;
  std::vector<TokenCertificate> certificates;
};

struct TokenSources {
  bool registered = true;               // the modules p11-kit registers
  std::vector<std::string> modules;     // more module paths (--pkcs11, settings)
  std::vector<std::string> nssFolders;  // NSS databases (found or --nss)
};

// Every token present in every source, in source order. Sources that fail
// add a Spanish line to `problems` and nothing else.
std::vector<TokenListing> ListTokens(const TokenSources& sources, std::vector<std::string>& problems);

// The NSS databases of the user: each Firefox profile (also of the snap and
// flatpak packages) and ~/.pki/nssdb, those that hold a cert9.db.
std::vector<std::string> FindNssFolders();

// "Ok" when nothing is to be said; the sentence about the counter otherwise.
const char* PinStateText(PinState state);

class TokenSigner {
 public:
  TokenSigner();
  ~TokenSigner();
  TokenSigner(const TokenSigner&) = delete;
  TokenSigner& operator=(const TokenSigner&) = delete;

  // Loads the module, finds the token and opens a session.
  bool Open(const TokenKeyPlace& place, std::string& error);
  // Lists the sources one module at a time and stays on the first token
  // with a certificate that `match` takes (no second load of its module, so
  // a batch sees one initialisation and one login). False with the
  // problems of the sources, or nothing, in `error` when none matched.
  bool OpenMatching(const TokenSources& sources,
                    const std::function<bool(const TokenListing&, const TokenCertificate&)>& match,
                    TokenListing& token, TokenCertificate& found, std::string& error);
  // The state now (read again from the token).
  PinState Pin() const;
  // A PIN must be typed (the token wants a login and has no PIN pad).
  bool NeedsPin() const;
  bool ProtectedPath() const;
  // Logs in once for the whole run: `pin` (ignored with a PIN pad). A wrong
  // PIN: false with the tries left in `error`; locked: said without trying.
  bool Login(const std::string& pin, std::string& error);
  // The SHA-256 signature of `data` with the key of `keyId`: for an RSA key
  // (`kind`) PKCS#1 v1.5 (CKM_SHA256_RSA_PKCS, else CKM_RSA_PKCS over our
  // DigestInfo) or, with `pss`, RSASSA-PSS; for an EC key ECDSA (CKM_ECDSA
  // over the digest, returned as DER). Not checked here (callers do it).
  Bytes Sign(const Bytes& keyId, KeyKind kind, bool pss, const Bytes& data, std::string& error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
