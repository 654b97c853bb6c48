// sellora-cli and the DNIe: listing readers, listing the certificates that
// discovery finds, and signing with a card certificate. The PIN comes from
// the first line of a file or from standard input, never from an argument,
// and is wiped when the run ends.
#include "app/cli/card_commands.h"

#include <algorithm>
#include <charconv>

#include "card/readers.h"
#include "certs/cert_record.h"
#include "certs/discovery.h"
#include "certs/dispatch.h"
#include "crypto/wipe.h"

namespace {

const char* KindName(ReaderKind kind) {
  switch (kind) {
    case ReaderKind::Contact: return "contacto";
    case ReaderKind::Contactless: return "sin contacto";
    default: return "desconocido";
  }
}

int RunLectores(const CliArgs& args, CliIo& io) {
  if (!args.empty()) return UsageError(io, "lectores no admite argumentos");
  std::string message;
  const std::vector<std::string> readers = EnumerateReaders(message);
  if (readers.empty()) {
    std::fprintf(io.err, "%s\n", message.c_str());
    return kExitFailed;
  }
  const int preferred = PickDefaultReader(readers);
  for (size_t i = 0; i < readers.size(); ++i) {
    std::fprintf(io.out, "%zu\t%s\t%s%s\n", i + 1, KindName(ClassifyReader(readers[i])),
                 readers[i].c_str(), static_cast<int>(i) == preferred ? "\t(por defecto)" : "");
  }
  return kExitSigned;
}

// "--name value" or "--name=value" pairs, each name at most once.
bool ParseOptions(const CliArgs& args, const std::vector<std::string_view>& known,
                  CliOptionValues& values, std::string& problem) {
  for (size_t i = 0; i < args.size(); ++i) {
    const size_t equals = args[i].find('=');
    const std::string name = args[i].substr(0, equals);
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      return problem = "opcion desconocida: " + args[i], false;
    }
    if (values.count(name) != 0) return problem = "opcion repetida: " + name, false;
    if (equals != std::string::npos) {
      values[name] = args[i].substr(equals + 1);
    } else if (i + 1 < args.size()) {
      values[name] = args[++i];
    } else {
      return problem = "falta el valor de " + name, false;
    }
  }
  return true;
}

std::string Value(const CliOptionValues& values, const std::string& name) {
  const auto found = values.find(name);
  return found == values.end() ? std::string() : found->second;
}

int RunCertificados(const CliArgs& args, CliIo& io) {
  CliOptionValues values;
  std::string problem;
  if (!ParseOptions(args, {"--lector", "--p12", "--contrasena-desde"}, values, problem)) {
    return UsageError(io, problem);
  }
  SignerSettings settings;
  settings.reader = Value(values, "--lector");
  settings.p12Path = Value(values, "--p12");
  if (values.count("--contrasena-desde") != 0 &&
      !ReadSecretLine(values["--contrasena-desde"], io, settings.p12Password, problem)) {
    std::fprintf(io.err, "%s\n", problem.c_str());
    return kExitFailed;
  }
  std::string status;
  const std::vector<CertRecord> records = DiscoverCertificates(settings, status);
  WipeSignerSecrets(settings);
  for (size_t i = 0; i < records.size(); ++i) {
    const CertInfo& cert = records[i].cert;
    const std::string& issuer = cert.issuerName.empty() ? cert.issuerDn : cert.issuerName;
    std::fprintf(io.out, "%zu\t%s\t%s\t%s\t%s\n", i + 1, OriginName(records[i].origin).c_str(),
                 records[i].label.c_str(), issuer.c_str(), FormatExpiry(cert).c_str());
  }
  std::fprintf(io.out, "%s\n", status.c_str());
  return records.empty() ? kExitFailed : kExitSigned;
}

// Signs with one card record through the signing dispatch. After the first
// failure the card is not asked again in this run: with a wrong PIN every
// further input would spend another try of the user's PIN counter.
class CardSigner : public CliSigner {
 public:
  // Copies the settings: the caller wipes its own copy (a moved-from short
  // string would keep the PIN's bytes).
  CardSigner(const CertRecord& record, const SignerSettings& settings)
      : record_(record), settings_(settings) {}
  ~CardSigner() override { WipeSignerSecrets(settings_); }

  const CertInfo& Certificate() const override { return record_.cert; }

  Bytes Sign(const Bytes& data, std::string& error) override {
    if (!firstError_.empty()) {
      error = firstError_;
      return {};
    }
    Bytes signature = RunSignerCallback(record_, settings_, data, error);
    if (signature.empty()) firstError_ = error.empty() ? "El DNIe no firmo." : error;
    return signature;
  }

 private:
  CertRecord record_;
  SignerSettings settings_;
  std::string firstError_;
};

// Record N (1-based) of the list, or the first DNIe record without N.
bool ChooseCardRecord(const std::vector<CertRecord>& records, const std::string& number,
                      const std::string& status, size_t& index, std::string& error) {
  if (number.empty()) {
    for (index = 0; index < records.size(); ++index) {
      if (records[index].origin == CertOrigin::Dnie) return true;
    }
    error = "no hay ningun certificado de firma del DNIe (" + status + ")";
    return false;
  }
  size_t n = 0;
  const auto parsed = std::from_chars(number.data(), number.data() + number.size(), n);
  if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || n == 0 ||
      n > records.size()) {
    error = "--certificado " + number + " no esta en la lista (sellora-cli certificados)";
    return false;
  }
  index = n - 1;
  if (records[index].origin != CertOrigin::Dnie) {
    error = "el certificado " + number + " no es del DNIe";
    return false;
  }
  return true;
}

std::unique_ptr<CliSigner> OpenCardSigner(const CliOptionValues& values, CliIo& io,
                                          std::string& error) {
  SignerSettings settings;
  settings.reader = Value(values, "--lector");
  if (values.count("--pin-desde") == 0) {
    error = "falta --pin-desde F (el PIN del DNIe, de un fichero o de - la entrada estandar)";
    return nullptr;
  }
  if (!ReadSecretLine(values.at("--pin-desde"), io, settings.pin, error)) return nullptr;
  std::string status;
  const std::vector<CertRecord> records = DiscoverCertificates(settings, status);
  size_t index = 0;
  std::unique_ptr<CliSigner> signer;
  if (ChooseCardRecord(records, Value(values, "--certificado"), status, index, error)) {
    signer = std::make_unique<CardSigner>(records[index], settings);
  }
  WipeSignerSecrets(settings);
  return signer;
}

}  // namespace

const CliCommand kLectoresCommand = {
    "lectores",
    "sellora-cli lectores\n"
    "  lista los lectores de tarjetas (contacto, sin contacto, desconocido) y marca\n"
    "  el que se usa por defecto; hace falta el servicio pcscd en marcha\n",
    RunLectores};

const CliCommand kCertificadosCommand = {
    "certificados",
    "sellora-cli certificados [--lector NOMBRE] [--p12 F --contrasena-desde F]\n"
    "  lista los certificados con que se puede firmar (numero, origen, nombre,\n"
    "  emisor, caducidad) y al final lo que dio cada fuente\n"
    "sellora-cli firmar --lector NOMBRE --pin-desde F [--certificado N] ENTRADA.pdf ...\n"
    "  firma con el DNIe: el PIN se lee de la primera linea de F (o de - la entrada\n"
    "  estandar); N es el numero de \"certificados\" (defecto: el primero del DNIe)\n",
    RunCertificados};

const CliSignerKind kCardSignerKind = {
    "--lector", {"--lector", "--pin-desde", "--certificado"}, OpenCardSigner};
