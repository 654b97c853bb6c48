// SPDX-License-Identifier: GPL-3.0-or-later
// The PKCS#12 signer of "firmar --p12": the file's first certificate in list
// order, signed with through the openssl tool, every signature checked
// against that certificate before the engine embeds it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/cli/cli.h"
#include "app/cli/texts.h"
#include "certs/cert_record.h"
#include "certs/pkcs12.h"
#include "certs/signature_check.h"
#include "certs/texts.h"
#include "crypto/wipe.h"

namespace {

// Longer first lines are no password or PIN: a bound keeps /dev/zero-like
// input from filling memory.
constexpr size_t kMaxSecretBytes = 4096;

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Pkcs12Signer : public CliSigner {
 public:
  explicit Pkcs12Signer(std::string path) : path_(std::move(path)) {}

  // One openssl run for the whole batch: the certificates, and the key kept
  // in memory for every signature.
  bool Open(const std::string& password, std::string& error) {
    if (!key_.Open(path_, password, error)) return false;
    std::vector<CertRecord> records;
    for (const Bytes& block : key_.ClientCertificates()) {
      CertRecord record;
      if (!ParseCertificate(block, record.cert)) continue;
      record.origin = CertOrigin::Pkcs12;
      record.label = "PFX · " + FileNameOf(path_);
      record.hasPrivateKey = true;
      records.push_back(std::move(record));
    }
    SortCertRecords(records);
    if (records.empty()) {
      error = cli_text::kNoReadableCertificate;
      return false;
    }
    cert_ = records.front().cert;
    chain_ = key_.ChainFor(cert_.der);
    return true;
  }

  const CertInfo& Certificate() const override { return cert_; }
  std::vector<Bytes> ChainCertificates() const override { return chain_; }
  // Each signature is its own openssl run reading the shared sealed key.
  bool ConcurrentSigning() const override { return true; }

  Bytes Sign(const Bytes& data, std::string& error) override {
    Bytes signature = key_.Sign(data, error);
    if (signature.empty()) {
      if (error.empty()) error = certs_text::kPkcs12DidNotSign;
      return {};
    }
    if (!AcceptSignature(cert_, data, signature, error)) return {};
    return signature;
  }

 private:
  std::string path_;
  Pkcs12Key key_;
  CertInfo cert_;
  std::vector<Bytes> chain_;
};

}  // namespace

bool ReadSecretLine(const std::string& source, CliIo& io, std::string& secret, std::string& error) {
  secret.clear();
  const bool fromStdin = source == "-";
  // A FIFO or a device would block or never end; O_NONBLOCK keeps the open
  // itself from waiting for a writer.
  int fd = fromStdin ? fileno(io.in) : open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = cli_text::CannotReadBecause(source, std::strerror(errno));
    return false;
  }
  struct stat info {};
  if (!fromStdin && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    close(fd);
    error = cli_text::NotRegularSecretFile(source);
    return false;
  }
  if (!fromStdin) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  bool failed = false;
  char c = 0;
  while (secret.size() <= kMaxSecretBytes) {
    const ssize_t got = fromStdin ? static_cast<ssize_t>(std::fread(&c, 1, 1, io.in)) : read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0 || (fromStdin && std::ferror(io.in) != 0);
      break;
    }
    if (c == '\n') break;
    secret.push_back(c);
  }
  c = 0;
  if (!fromStdin) close(fd);
  if (!secret.empty() && secret.back() == '\r') secret.pop_back();
  if (secret.size() > kMaxSecretBytes) {
    Wipe(secret);
    error = cli_text::SecretLineTooLong(fromStdin ? std::string(cli_text::kStandardInput) : source);
    return false;
  }
  if (failed) {
    Wipe(secret);
    error = cli_text::CannotRead(fromStdin ? std::string(cli_text::kStandardInput) : source);
    return false;
  }
  return true;
}

std::unique_ptr<CliSigner> OpenPkcs12Signer(const CliOptionValues& values, CliIo& io, std::string& error) {
  std::string password;
  const std::string& path = values.at("--p12");
  if (!ReadSecretOption(values, "--contrasena-desde", cli_text::PasswordPrompt(path), io, password, error)) {
    return nullptr;
  }
  auto signer = std::make_unique<Pkcs12Signer>(path);
  const bool opened = signer->Open(password, error);
  Wipe(password);
  if (!opened) return nullptr;
  return signer;
}
