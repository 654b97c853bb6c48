#pragma once
// PKCS#12 files (.pfx/.p12) through the openssl command-line tool: listing
// their client certificates, extracting the private key into a private
// temporary PEM file, and signing bytes with it.
//
// Secrets: the password reaches the tool only through a ".pass" file created
// exclusively with mode 0600 in the private temporary directory and given as
// "-passin file:"; the key is written by the tool into a file pre-created the
// same way. Neither ever stands on a command line or in any output. Every
// temporary file is removed before the operation returns.
//
// Files encrypted with the old RC2/3DES schemes need "-legacy" under OpenSSL 3:
// each pkcs12 run that fails is repeated once with "-legacy" added; only when
// both fail is the failure reported (so a wrong password still gives the
// "contraseña incorrecta" texts).
#include <optional>
#include <string>
#include <vector>

#include "crypto/bytes.h"

// Whether the tool can be run: "openssl version >/dev/null 2>&1" exits with 0.
// By default the probe runs again at every use. A caller that runs many
// operations in a row (the command-line signer over many files) may keep the
// first answer for its whole run by passing one probe object with caching on.
class OpensslProbe {
 public:
  explicit OpensslProbe(bool keepFirstAnswer = false) : keep_(keepFirstAnswer) {}
  bool Available();

 private:
  bool keep_;
  std::optional<bool> answer_;
};

bool OpensslAvailable();

// The outcome of key extraction. On `ok` the caller owns the file at `keyPath`
// (an unencrypted PEM private key) and deletes it once done.
struct Pkcs12KeyFile {
  std::string keyPath;
  std::string error;
  bool ok = false;
};

// DER of the client certificates in output order; empty exactly when `error`
// is set ("no existe el fichero ...", "para leer el PKCS#12 hace falta ...",
// "no se pudo crear un temporal para la contraseña.", "openssl no extrajo
// ningun certificado del PKCS#12 (contraseña incorrecta o fichero dañado).").
std::vector<Bytes> ReadPkcs12Certificates(const std::string& p12Path, const std::string& password,
                                          std::string& error, OpensslProbe* probe = nullptr);

// Clears `result`, then extracts the key. False with `result.error` set on failure.
bool ExtractPkcs12Key(const std::string& p12Path, const std::string& password,
                      Pkcs12KeyFile& result, OpensslProbe* probe = nullptr);

// Raw RSASSA-PKCS1-v1_5 SHA-256 signature of `data` made with the file's key;
// empty with `error` set on failure. The signature is NOT checked here (the
// signing dispatch does it with AcceptSignature).
Bytes SignWithPkcs12(const std::string& p12Path, const std::string& password, const Bytes& data,
                     std::string& error, OpensslProbe* probe = nullptr);

// The command lines, built from already quoted-safe parts (each path goes
// through ShellQuote). Exposed so they can be checked as exact strings.
std::string Pkcs12ListCommand(const std::string& p12Path, const std::string& passPath, bool legacy);
std::string Pkcs12KeyCommand(const std::string& p12Path, const std::string& passPath,
                             const std::string& keyPath, bool legacy);
std::string DgstSignCommand(const std::string& keyPath, const std::string& sigPath,
                            const std::string& msgPath);
