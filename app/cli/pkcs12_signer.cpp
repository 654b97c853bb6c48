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
#include "base/wipe.h"
#include "certs/cert_record.h"
#include "certs/discovery.h"
#include "certs/pkcs12.h"
#include "certs/signature_check.h"
#include "certs/texts.h"

namespace {

class Pkcs12Signer : public CliSigner {
 public:
  explicit Pkcs12Signer(std::string path) : path_(std::move(path)) {}

  // One openssl run for the whole batch: the certificates, and the key kept
  // in memory for every signature. With `later` the run goes on while the
  // caller works, until Ready.
  bool Open(const std::string& password, bool pss, bool later, std::string& error) {
    pss_ = pss;
    if (!key_.Begin(path_, password, error, pss)) return false;
    state_ = State::Opening;
    return later || Ready(error);
  }

  bool Opening() const override { return state_ == State::Opening; }
  bool Ready(std::string& error) override {
    if (state_ == State::Opening) state_ = FinishOpening(failure_) ? State::Open : State::Failed;
    error = failure_;
    return state_ == State::Open;
  }

  const CertInfo& Certificate() const override { return cert_; }
  std::vector<Bytes> ChainCertificates() const override { return chain_; }
  // Each signature is its own openssl run reading the shared sealed key.
  bool ConcurrentSigning() const override { return true; }
  bool SignsWithPss() const override { return pss_; }
  void ExpectSignatures(size_t count) override { key_.ExpectSignatures(count); }

  Bytes Sign(const Bytes& data, std::string& error) override {
    Bytes signature = key_.Sign(data, error);
    if (signature.empty()) {
      if (error.empty()) error = certs_text::kPkcs12DidNotSign;
      return {};
    }
    if (!AcceptSignature(cert_, data, signature, error, pss_)) return {};
    return signature;
  }

 private:
  bool FinishOpening(std::string& error) {
    if (!key_.Finish(error)) return false;
    std::vector<CertRecord> records;
    for (const Bytes& block : key_.ClientCertificates()) {
      CertRecord record;
      if (!ParseCertificate(block, record.cert)) continue;
      record.origin = CertOrigin::Pkcs12;
      record.label = certs_text::Pkcs12Label(PathFileName(path_));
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

  enum class State { Closed, Opening, Open, Failed };
  State state_ = State::Closed;
  std::string failure_;
  std::string path_;
  Pkcs12Key key_;
  CertInfo cert_;
  std::vector<Bytes> chain_;
  bool pss_ = false;
};

}  // namespace

std::unique_ptr<CliSigner> OpenPkcs12Signer(const CliOptionValues& values, size_t signatures, CliIo& io,
                                            std::string& error) {
  std::string password;
  const std::string& path = values.at("--p12");
  if (!ReadSecretOption(values, "--contrasena-desde", cli_text::PasswordPrompt(path), io, password, error)) {
    return nullptr;
  }
  auto signer = std::make_unique<Pkcs12Signer>(path);
  signer->ExpectSignatures(signatures);  // before opening: one signature opens lighter
  // One signature waits for the key only once its document is read.
  const bool opened = signer->Open(password, WantsRsaPss(values), signatures == 1, error);
  Wipe(password);
  if (!opened) return nullptr;
  return signer;
}
