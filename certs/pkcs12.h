// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PKCS#12 files (.pfx/.p12) through the openssl command-line tool: listing
// their certificates, opening the private key once, and signing bytes with it.
//
// Secrets: the password reaches the tool only through a private socket read
// as "-passin fd:3"; it never stands on a command line, in a file or in any
// output. Opened for one signature, the signing run loads the key from the
// PKCS#12 itself, with the password on its own socket, while a second run
// reads the certificates. Opened for several, the private key is decrypted by
// one run of the tool into memory and kept in a sealed memory file (memfd)
// that each signing run inherits as "/dev/fd/4" (the first still loads it
// from the file, to start at once): no unencrypted key is ever written to a
// disk, so nothing is left behind when the process is killed. The tool runs
// without a shell.
//
// Files encrypted with the old RC2/3DES schemes need "-legacy" under OpenSSL 3:
// each pkcs12 run that fails is repeated once with "-legacy" added; only when
// both fail is the failure reported (so a wrong password still gives the
// "contraseña incorrecta" texts).
#include <mutex>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "certs/openssl_process.h"

// Whether the tool can be run at all ("openssl version" exits with 0).
bool OpensslAvailable();

// A PKCS#12 file opened once for many signatures (a batch, possibly signed
// from several threads at once).
class Pkcs12Key {
 public:
  Pkcs12Key() = default;
  Pkcs12Key(const Pkcs12Key&) = delete;
  Pkcs12Key& operator=(const Pkcs12Key&) = delete;
  ~Pkcs12Key();

  // One "openssl pkcs12" run (and its -legacy retry): "-nokeys" when one
  // signature is expected, "-nodes" otherwise or when that one cannot serve
  // (a legacy file, no certificate of a key). False with a
  // Spanish message: "no existe el fichero ...", "falta el programa 'openssl'
  // en el PATH.", "openssl no pudo abrir el PKCS#12 (contraseña incorrecta o
  // fichero dañado).", "el PKCS#12 no contiene ninguna clave privada.".
  // With `pss` an RSA key signs with RSASSA-PSS (MGF1-SHA-256, salt 32).
  bool Open(const std::string& p12Path, const std::string& password, std::string& error, bool pss = false);
  // Open in two steps, so that the caller works while the tool runs: Begin
  // starts it (false only for a missing file), Finish waits for it and says
  // what Open would. Nothing else may be called in between.
  bool Begin(const std::string& p12Path, const std::string& password, std::string& error, bool pss = false);
  bool Finish(std::string& error);

  // DER of the certificates that belong to the key (those openssl lists with
  // -clcerts: they carry a localKeyID), in file order.
  const std::vector<Bytes>& ClientCertificates() const { return clients_; }
  // DER of every other certificate of the file (intermediates, root): the
  // chain a signature made with `signer` should carry.
  std::vector<Bytes> ChainFor(const Bytes& signer) const;

  // Raw signature of `data` with SHA-256 (RSASSA-PKCS1-v1_5, or RSASSA-PSS
  // when Open was asked for it, for an RSA key; DER ECDSA for an EC key):
  // one "openssl dgst -sha256 -sign /dev/fd/4" run with `data` on its
  // standard input. Empty with `error` set on failure. NOT checked here (the
  // callers do it with AcceptSignature).
  // The tool is started ahead (at Open, and after each signature for the
  // next), so its start overlaps the caller's work on the document; the
  // first one starts with the pkcs12 run and reads the key from the file.
  Bytes Sign(const Bytes& data, std::string& error) const;
  // How many signatures are to come (one unless said): no tool is started
  // ahead for a signature nobody will ask for.
  void ExpectSignatures(size_t count);

 private:
  OpensslChild StartSigner() const;
  // Decrypts the key into the sealed memory file, once; false when it cannot.
  bool KeepKey() const;
  // Seals the key block of a pkcs12 run's output; false when it has none.
  bool KeepKeyOf(const OpensslOutcome& outcome) const;
  // The first pkcs12 run of Begin (and its -legacy retry).
  std::vector<std::string> OpeningArgs(bool legacy) const;
  void Forget();  // nothing kept: no certificates, signer or password

  OpensslChild opening_;  // the pkcs12 run between Begin and Finish
  bool certificatesOnly_ = false;

  std::string path_;
  bool opened_ = false;
  // Opened for one signature: no key decrypted here; the signing runs read
  // the file with this password (wiped once a key is kept, and at the end).
  mutable std::string password_;
  mutable int keyFd_ = -1;
  std::vector<Bytes> clients_, others_;
  // One signing tool started ahead; several threads may sign at once.
  mutable std::mutex mutex_;
  mutable OpensslChild ready_;
  mutable bool readyReadsFile_ = false;  // ready_ loads the key from the file
  mutable size_t expected_ = 1;
  bool pss_ = false;
};

// DER of the client certificates in output order; empty exactly when `error`
// is set ("no existe el fichero ...", "para leer el PKCS#12 hace falta ...",
// "openssl no extrajo ningún certificado del PKCS#12 (contraseña incorrecta o
// fichero dañado).").
std::vector<Bytes> ReadPkcs12Certificates(const std::string& p12Path, const std::string& password,
                                          std::string& error);

// Opens the file and signs once (see Pkcs12Key); "no hay ruta del PKCS#12."
// for an empty path.
Bytes SignWithPkcs12(const std::string& p12Path, const std::string& password, const Bytes& data,
                     std::string& error, bool pss = false);

// The argument lists after "openssl", exposed so they can be checked exactly.
std::vector<std::string> Pkcs12ListArgs(const std::string& p12Path, bool legacy);
std::vector<std::string> Pkcs12OpenArgs(const std::string& p12Path, bool legacy);
std::vector<std::string> Pkcs12CertificatesArgs(const std::string& p12Path, bool legacy);
// With `p12Path` the tool loads the key from that file (password on fd 3);
// without, from the decrypted key on fd 4.
std::vector<std::string> DgstSignArgs(bool pss = false, const std::string& p12Path = {});
