// SPDX-License-Identifier: GPL-3.0-or-later
#include "certs/pkcs12.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/files.h"
#include "base/wipe.h"
#include "certs/openssl_process.h"
#include "certs/texts.h"
#include "crypto/pem.h"

namespace {

constexpr std::string_view kCertBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kCertEnd = "-----END CERTIFICATE-----";
constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "-----END ";
constexpr std::string_view kKeyLabelEnd = "PRIVATE KEY-----";
constexpr std::string_view kClientMark = "localKeyID:";

// Copies nothing, so the view is valid only while the bytes are neither changed nor wiped.
std::string_view View(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Runs a pkcs12 command, then once more with -legacy when it failed.
OpensslOutcome RunPkcs12(std::vector<std::string> (*args)(const std::string&, bool),
                         const std::string& p12Path, const std::string& password) {
  OpensslOutcome outcome = RunOpenssl({args(p12Path, false), &password, nullptr, -1});
  // A tool that could not be started is not tried again; only a run that ended badly gets the
  // second attempt.
  if (outcome.started && !outcome.exitedZero) {
    // The failed run may have printed part of a key, and the assignment below would free that
    // buffer unwiped.
    Wipe(outcome.output);
    outcome = RunOpenssl({args(p12Path, true), &password, nullptr, -1});
  }
  return outcome;
}

// The certificate blocks of the tool's output; a block is a client
// certificate when the bag attributes printed before it hold a localKeyID.
void SplitCertificates(std::string_view text, std::vector<Bytes>& clients, std::vector<Bytes>& others) {
  size_t from = 0;
  for (size_t at = text.find(kCertBegin); at != std::string_view::npos; at = text.find(kCertBegin, from)) {
    const size_t end = text.find(kCertEnd, at);
    if (end == std::string_view::npos) break;
    // The attributes belong to the text since the previous block ended.
    const size_t lastEnd = text.rfind(kEnd, at);
    const size_t headerFrom = lastEnd == std::string_view::npos || lastEnd < from ? from : lastEnd;
    const bool client = text.substr(headerFrom, at - headerFrom).find(kClientMark) != std::string_view::npos;
    from = end + kCertEnd.size();
    const std::vector<Bytes> der = PemBlocks(std::string(text.substr(at, from - at)), "CERTIFICATE");
    if (der.size() == 1) (client ? clients : others).push_back(der[0]);
  }
}

// The first "-----BEGIN ...PRIVATE KEY-----" block, markers included.
std::string_view PrivateKeyBlock(std::string_view text) {
  for (size_t at = text.find(kBegin); at != std::string_view::npos; at = text.find(kBegin, at + 1)) {
    const size_t lineEnd = text.find('\n', at);
    if (lineEnd == std::string_view::npos) return {};
    std::string_view line = text.substr(at, lineEnd - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Matching only the end of the line accepts any key type, such as "-----BEGIN RSA PRIVATE
    // KEY-----", and passes over certificates.
    if (!line.ends_with(kKeyLabelEnd)) continue;
    const size_t end = text.find(kEnd, lineEnd);
    if (end == std::string_view::npos) return {};
    // The search starts behind "-----END " so that it finds the closing dashes, not the opening
    // ones; the 5 below takes them in. The result points into `text` and must be used before that
    // buffer is wiped.
    const size_t close = text.find("-----", end + kEnd.size());
    if (close == std::string_view::npos) return {};
    return text.substr(at, close + 5 - at);
  }
  return {};
}

// A sealed memory file holding `content` and a line feed: readable through
// /dev/fd/N by children it is handed to, never written anywhere, unchangeable.
int SealedMemoryFile(std::string_view content) {
  // Without MFD_ALLOW_SEALING the seals below would be refused. Close-on-exec keeps the key out of
  // other children; RunOpenssl duplicates it for the one that needs it.
  const int fd = memfd_create("sellora-key", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  bool ok = true;
  // One write may take only part of the content, so the loop goes on from `done`.
  for (size_t done = 0; ok && done < content.size();) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && write(fd, "\n", 1) == 1;
  // Sealing comes last because the write seal would block the writes above; the final seal stops
  // the set from being changed later.
  ok = ok && fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
  if (!ok) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// A tool that cannot be started also gives false, since exitedZero then keeps its initial value.
bool OpensslAvailable() { return RunOpenssl({{"version"}, nullptr, nullptr, -1}).exitedZero; }

std::vector<std::string> Pkcs12ListArgs(const std::string& p12Path, bool legacy) {
  std::vector<std::string> args{"pkcs12",  "-in",     p12Path, "-passin", kOpensslPassArgument,
                                "-nokeys", "-clcerts"};
  if (legacy) args.push_back("-legacy");
  return args;
}

std::vector<std::string> Pkcs12CertificatesArgs(const std::string& p12Path, bool legacy) {
  std::vector<std::string> args{"pkcs12", "-in", p12Path, "-passin", kOpensslPassArgument, "-nokeys"};
  if (legacy) args.push_back("-legacy");
  return args;
}

std::vector<std::string> Pkcs12OpenArgs(const std::string& p12Path, bool legacy) {
  std::vector<std::string> args{"pkcs12", "-in", p12Path, "-passin", kOpensslPassArgument, "-nodes"};
  if (legacy) args.push_back("-legacy");
  return args;
}

std::vector<std::string> DgstSignArgs(bool pss, const std::string& p12Path) {
  std::vector<std::string> args{"dgst", "-sha256", "-sign"};
  if (p12Path.empty()) {
    args.push_back(kOpensslKeyPath);
  } else {
    args.insert(args.end(), {p12Path, "-passin", kOpensslPassArgument});
  }
  // RFC 4056 3.1: MGF1 with the message's hash and a salt as long as it.
  if (pss) {
    for (const char* option : {"rsa_padding_mode:pss", "rsa_pss_saltlen:32", "rsa_mgf1_md:sha256"}) {
      args.push_back("-sigopt");
      args.push_back(option);
    }
  }
  return args;
}

Pkcs12Key::~Pkcs12Key() {
  ready_ = {};  // the tool started ahead goes before the key it holds
  opening_ = {};
  if (keyFd_ >= 0) close(keyFd_);
  Wipe(password_);
}

bool Pkcs12Key::Open(const std::string& p12Path, const std::string& password, std::string& error, bool pss) {
  return Begin(p12Path, password, error, pss) && Finish(error);
}

bool Pkcs12Key::Begin(const std::string& p12Path, const std::string& password, std::string& error, bool pss) {
  pss_ = pss;
  error.clear();
  Forget();
  opening_ = {};
  if (keyFd_ >= 0) close(keyFd_);
  keyFd_ = -1;
  if (!FileExists(p12Path)) {
    error = certs_text::NoSuchFile(p12Path);
    return false;
  }
  path_ = p12Path;
  password_ = password;  // for a -legacy retry; kept only while signing runs read the file
  // The first signature's tool loads the key from the file itself while the
  // pkcs12 run reads the certificates: the two starts overlap. For one
  // signature that run skips the key, which nobody here needs then.
  certificatesOnly_ = expected_ == 1;
  opening_ = OpensslChild::Start({OpeningArgs(false), &password_, nullptr, -1}, false);
  if (expected_ > 0) {
    ready_ = OpensslChild::Start({DgstSignArgs(pss, p12Path), &password_, nullptr, -1}, true);
    readyReadsFile_ = ready_.Started();
  }
  return true;
}

bool Pkcs12Key::Finish(std::string& error) {
  error.clear();
  OpensslOutcome outcome = opening_.Finish(nullptr);
  bool legacy = false;
  if (outcome.started && !outcome.exitedZero) {
    Wipe(outcome.output);
    legacy = true;
    outcome = RunOpenssl({OpeningArgs(true), &password_, nullptr, -1});
  }
  if (!outcome.started) {
    Wipe(outcome.output);
    Forget();
    error = certs_text::kNoOpenssl;
    return false;
  }
  // Under -legacy the tool cannot load the key by itself either.
  if (legacy) {
    ready_ = {};
    readyReadsFile_ = false;
  }
  if (certificatesOnly_ && outcome.exitedZero) {
    SplitCertificates(View(outcome.output), clients_, others_);
    Wipe(outcome.output);
    if (readyReadsFile_ && !clients_.empty()) {
      opened_ = true;
      return true;
    }
    // A legacy file, or one without a certificate of its key: opened whole,
    // for its key or its own message.
    clients_.clear();
    others_.clear();
    outcome = legacy ? RunOpenssl({Pkcs12OpenArgs(path_, true), &password_, nullptr, -1})
                     : RunPkcs12(Pkcs12OpenArgs, path_, password_);
  }
  if (outcome.exitedZero) {
    SplitCertificates(View(outcome.output), clients_, others_);
    const bool hasKey = KeepKeyOf(outcome);
    if (!hasKey)
      error = certs_text::kNoPrivateKey;
    else if (keyFd_ < 0)
      error = certs_text::kKeyNotKept;
  } else {
    error = certs_text::kCannotOpen;
  }
  Wipe(outcome.output);
  Wipe(password_);  // the signing runs read the kept key from now on
  opened_ = keyFd_ >= 0;
  if (!opened_) {
    Forget();
    return false;
  }
  if (expected_ > 0 && !ready_.Started()) {
    ready_ = StartSigner();
    readyReadsFile_ = false;
  }
  return true;
}

void Pkcs12Key::Forget() {
  ready_ = {};
  readyReadsFile_ = false;
  opened_ = false;
  Wipe(password_);
  clients_.clear();
  others_.clear();
}

void Pkcs12Key::ExpectSignatures(size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  expected_ = count;
  if (count == 0) {
    ready_ = {};
    readyReadsFile_ = false;
  }
}

OpensslChild Pkcs12Key::StartSigner() const {
  if (keyFd_ < 0) return OpensslChild::Start({DgstSignArgs(pss_, path_), &password_, nullptr, -1}, true);
  return OpensslChild::Start({DgstSignArgs(pss_), nullptr, nullptr, keyFd_}, true);
}

bool Pkcs12Key::KeepKey() const {
  if (keyFd_ >= 0) return true;
  if (!opened_) return false;
  OpensslOutcome outcome = RunPkcs12(Pkcs12OpenArgs, path_, password_);
  if (outcome.exitedZero) KeepKeyOf(outcome);
  Wipe(outcome.output);
  if (keyFd_ >= 0) Wipe(password_);
  return keyFd_ >= 0;
}

bool Pkcs12Key::KeepKeyOf(const OpensslOutcome& outcome) const {
  const std::string_view key = PrivateKeyBlock(View(outcome.output));
  if (!key.empty()) keyFd_ = SealedMemoryFile(key);
  return !key.empty();
}

std::vector<std::string> Pkcs12Key::OpeningArgs(bool legacy) const {
  return (certificatesOnly_ ? Pkcs12CertificatesArgs : Pkcs12OpenArgs)(path_, legacy);
}

std::vector<Bytes> Pkcs12Key::ChainFor(const Bytes& signer) const {
  std::vector<Bytes> chain;
  for (const auto* list : {&clients_, &others_}) {
    for (const Bytes& der : *list) {
      // Compares whole DER encodings: with clients A, others B, C, B and signer A, the chain is B,
      // C.
      if (der != signer && std::find(chain.begin(), chain.end(), der) == chain.end()) {
        chain.push_back(der);
      }
    }
  }
  return chain;
}

Bytes Pkcs12Key::Sign(const Bytes& data, std::string& error) const {
  error.clear();
  if (!opened_) {
    error = certs_text::kNotOpen;
    return {};
  }
  OpensslChild child;
  bool readsFile = false;
  {
    // Under the lock: a kept key replaces the password (KeepKey).
    std::lock_guard<std::mutex> lock(mutex_);
    child = std::move(ready_);
    readsFile = std::exchange(readyReadsFile_, false);
    if (expected_ > 0) --expected_;
    if (!child.Started()) {
      readsFile = keyFd_ < 0;
      child = StartSigner();
    }
  }
  OpensslOutcome outcome = child.Finish(&data);
  // A file whose key the tool cannot load by itself still signs with the
  // key a pkcs12 run decrypts.
  if (readsFile && !(outcome.exitedZero && !outcome.output.empty())) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (KeepKey()) outcome = StartSigner().Finish(&data);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ready_.Started() && outcome.started && expected_ > 0) ready_ = StartSigner();
  }
  if (!outcome.started) {
    error = certs_text::kNoOpenssl;
    return {};
  }
  if (!outcome.exitedZero || outcome.output.empty()) {
    error = certs_text::kOpensslDidNotSign;
    return {};
  }
  return std::move(outcome.output);
}

std::vector<Bytes> ReadPkcs12Certificates(const std::string& p12Path, const std::string& password,
                                          std::string& error) {
  error.clear();
  if (!FileExists(p12Path)) {
    error = certs_text::NoSuchFile(p12Path);
    return {};
  }
  OpensslOutcome outcome = RunPkcs12(Pkcs12ListArgs, p12Path, password);
  if (!outcome.started) {
    error = certs_text::kNoOpensslToRead;
    return {};
  }
  // The listing run asks for -nokeys, so this text copy holds certificates but no private key.
  std::vector<Bytes> blocks = PemBlocks(std::string(View(outcome.output)), "CERTIFICATE");
  // Blocks printed before a failure are dropped, which keeps the rule that an empty result and a
  // set error go together.
  if (!outcome.exitedZero) blocks.clear();
  if (blocks.empty()) {
    error = certs_text::kNoCertificateExtracted;
  }
  return blocks;
}

Bytes SignWithPkcs12(const std::string& p12Path, const std::string& password, const Bytes& data,
                     std::string& error, bool pss) {
  error.clear();
  if (p12Path.empty()) {
    error = certs_text::kNoPath;
    return {};
  }
  Pkcs12Key key;
  if (!key.Open(p12Path, password, error, pss)) return {};
  return key.Sign(data, error);
}
