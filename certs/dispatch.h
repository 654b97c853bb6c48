// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Signing by certificate origin: sends the bytes to the card or the PKCS#12
// file that holds the record's key, and checks the
// signature against the record's certificate before handing it back.
#include <functional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "certs/cert_record.h"

// Credentials and choices carried from the main window through the
// certificate dialog to discovery and signing. The dialogs work on copies.
struct SignerSettings {
  std::string reader;       // chosen smart card reader; empty: discovery picks one
  std::string pin;          // PIN of the DNIe or token (an NSS master password); empty until entered
  std::string p12Path;      // PKCS#12 file; empty when none is given
  std::string p12Password;  // its password; may be empty
  // RSA keys sign with RSASSA-PSS instead of PKCS#1 v1.5 where the key's
  // holder can (not the DNIe, whose card signs PKCS#1 v1.5 only).
  bool rsaPss = false;
  // PKCS#11 sources discovery reads: the modules p11-kit registers, more
  // module paths (paths only), NSS databases. None by default.
  bool registeredModules = false;
  std::vector<std::string> pkcs11Modules{};
  std::vector<std::string> nssFolders{};
  // Also the browser's stores of the user's home (FindNssFolders), looked
  // for at each discovery.
  bool browserStores = false;
};

// Whether the record's RSA key signs with PSS under these settings; what the
// signing engine's options must say too (SignOptions::rsaPss).
bool SignsWithPss(const CertRecord& record, const SignerSettings& settings);

// Overwrites the PIN and the PKCS#12 password and empties them; the reader
// and the path stay. Call it on every copy once signing is over.
void WipeSignerSecrets(SignerSettings& settings);

// Signs `data` (the DER of the CMS signed attributes) with the key behind
// `record`. True: `signature` holds a SHA-256 signature (RSA PKCS#1 v1.5 or
// PSS, as SignsWithPss says, or ECDSA) that verifies with the record's
// certificate (or the certificate has no key we can read).
// False: `signature` is empty and `error` holds one Spanish message.
bool SignWithRecord(const CertRecord& record, const SignerSettings& settings, const Bytes& data,
                    Bytes& signature, std::string& error);

// The body of the signing engine's callback: the signature, or empty bytes
// with the reason in `error`.
Bytes RunSignerCallback(const CertRecord& record, const SignerSettings& settings, const Bytes& data,
                        std::string& error);

// A callable for the signing engine that captures `record` and `settings` by
// reference: both must outlive every call of it.
std::function<Bytes(const Bytes&, std::string&)> MakeSignerCallback(const CertRecord& record,
                                                                    const SignerSettings& settings);
