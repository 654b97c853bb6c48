#include "certs/pkcs12.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/files.h"
#include "base/shell.h"
#include "base/temp_files.h"
#include "crypto/pem.h"
#include "crypto/wipe.h"

namespace {

constexpr size_t kPipeChunk = 4096;
constexpr const char* kLegacyOption = " -legacy";

// A temporary file of one operation, removed when the guard goes.
class TempFile {
 public:
  explicit TempFile(const char* suffix) : path_(TempPath(suffix)) {}
  // Takes charge of a file somebody else created.
  struct Adopt {};
  TempFile(Adopt, std::string path) : path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { Remove(); }

  const std::string& path() const { return path_; }
  void Remove() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  // Hands the file to the caller, who then deletes it.
  std::string Release() { return std::exchange(path_, std::string()); }
  // Creates the file exclusively with mode 0600 (see WriteSecretFile).
  bool Create(const uint8_t* data, size_t length) {
    return !path_.empty() && WriteSecretFile(path_, data, length);
  }
  bool Create(const std::string& text) {
    return Create(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }

 private:
  std::string path_;
};

bool ExitedWithZero(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

bool RunShell(const std::string& command) { return ExitedWithZero(std::system(command.c_str())); }

// Runs `command` and collects its standard output; the exit status is not
// judged (the caller looks at what came out).
std::string RunCapture(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[kPipeChunk];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
  pclose(pipe);
  return output;
}

bool Probe(OpensslProbe* probe) { return probe != nullptr ? probe->Available() : OpensslAvailable(); }

// The password followed by one line feed, as "-passin file:" reads it.
bool WritePasswordFile(TempFile& file, const std::string& password) {
  std::string line = password + "\n";
  const bool ok = file.Create(line);
  Wipe(line);
  return ok;
}

bool ReadFileBytes(const std::string& path, Bytes& out) {
  out.clear();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  ok = ok && size > 0 && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    ok = std::fread(out.data(), 1, out.size(), file) == out.size();
  }
  std::fclose(file);
  if (!ok) out.clear();
  return ok;
}

}  // namespace

bool OpensslAvailable() { return RunShell("openssl version >/dev/null 2>&1"); }

bool OpensslProbe::Available() {
  if (keep_ && answer_.has_value()) return *answer_;
  const bool available = OpensslAvailable();
  if (keep_) answer_ = available;
  return available;
}

// The tool's standard error is silenced: a first attempt without -legacy
// prints errors for files that the second attempt then reads fine.
std::string Pkcs12ListCommand(const std::string& p12Path, const std::string& passPath, bool legacy) {
  return "openssl pkcs12 -in " + ShellQuote(p12Path) + " -passin file:" + ShellQuote(passPath) +
         " -nokeys -clcerts" + (legacy ? kLegacyOption : "") + " 2>/dev/null";
}

std::string Pkcs12KeyCommand(const std::string& p12Path, const std::string& passPath,
                             const std::string& keyPath, bool legacy) {
  return "openssl pkcs12 -in " + ShellQuote(p12Path) + " -passin file:" + ShellQuote(passPath) +
         " -nocerts -nodes -out " + ShellQuote(keyPath) + (legacy ? kLegacyOption : "") +
         " >/dev/null 2>&1";
}

std::string DgstSignCommand(const std::string& keyPath, const std::string& sigPath,
                            const std::string& msgPath) {
  return "openssl dgst -sha256 -sign " + ShellQuote(keyPath) + " -out " + ShellQuote(sigPath) + " " +
         ShellQuote(msgPath) + " >/dev/null 2>&1";
}

std::vector<Bytes> ReadPkcs12Certificates(const std::string& p12Path, const std::string& password,
                                          std::string& error, OpensslProbe* probe) {
  error.clear();
  if (!FileExists(p12Path)) {
    error = "no existe el fichero " + p12Path;
    return {};
  }
  if (!Probe(probe)) {
    error = "para leer el PKCS#12 hace falta el programa 'openssl' en el PATH.";
    return {};
  }
  TempFile pass(".pass");
  if (!WritePasswordFile(pass, password)) {
    error = "no se pudo crear un temporal para la contraseña.";
    return {};
  }
  std::vector<Bytes> blocks =
      PemBlocks(RunCapture(Pkcs12ListCommand(p12Path, pass.path(), false)), "CERTIFICATE");
  if (blocks.empty()) {
    blocks = PemBlocks(RunCapture(Pkcs12ListCommand(p12Path, pass.path(), true)), "CERTIFICATE");
  }
  pass.Remove();
  if (blocks.empty()) {
    error = "openssl no extrajo ningún certificado del PKCS#12 (contraseña incorrecta o fichero dañado).";
  }
  return blocks;
}

bool ExtractPkcs12Key(const std::string& p12Path, const std::string& password,
                      Pkcs12KeyFile& result, OpensslProbe* probe) {
  result = Pkcs12KeyFile{};
  if (!Probe(probe)) {
    result.error = "no se encontro el programa 'openssl' en el PATH del sistema.";
    return false;
  }
  TempFile pass(".pass");
  if (!WritePasswordFile(pass, password)) {
    result.error = "no se pudo crear un temporal para la contraseña.";
    return false;
  }
  // Created first, owner-only, so the tool writes the key into a file nobody
  // else can open; the tool keeps the mode of an existing file.
  TempFile key(".key");
  bool ok = key.Create(nullptr, 0);
  ok = ok && (RunShell(Pkcs12KeyCommand(p12Path, pass.path(), key.path(), false)) ||
              RunShell(Pkcs12KeyCommand(p12Path, pass.path(), key.path(), true)));
  pass.Remove();
  if (!ok) {
    result.error = "openssl no pudo abrir el PKCS#12 (contraseña incorrecta o fichero dañado).";
    return false;
  }
  result.keyPath = key.Release();
  result.ok = true;
  return true;
}

Bytes SignWithPkcs12(const std::string& p12Path, const std::string& password, const Bytes& data,
                     std::string& error, OpensslProbe* probe) {
  error.clear();
  if (p12Path.empty()) {
    error = "no hay ruta del PKCS#12.";
    return {};
  }
  if (!Probe(probe)) {
    error = "falta el programa 'openssl' en el PATH.";
    return {};
  }
  Pkcs12KeyFile extracted;
  if (!ExtractPkcs12Key(p12Path, password, extracted, probe)) {
    error = extracted.error;
    return {};
  }
  TempFile key(TempFile::Adopt{}, extracted.keyPath);
  TempFile message(".msg");
  TempFile signatureFile(".sig");
  if (!message.Create(data.data(), data.size()) || !signatureFile.Create(nullptr, 0)) {
    error = "no se pudo escribir un temporal.";
    return {};
  }
  const bool signedOk =
      RunShell(DgstSignCommand(key.path(), signatureFile.path(), message.path()));
  message.Remove();
  key.Remove();
  Bytes signature;
  if (signedOk) ReadFileBytes(signatureFile.path(), signature);
  signatureFile.Remove();
  if (signature.empty()) error = "openssl no pudo firmar con la clave del PKCS#12.";
  return signature;
}
