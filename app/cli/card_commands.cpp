// SPDX-License-Identifier: GPL-3.0-or-later
// sellora-cli and the DNIe: listing readers, listing the certificates that
// discovery finds, and signing with a card certificate. The PIN comes from
// the first line of a file or from standard input, never from an argument,
// and is wiped when the run ends.
#include "app/cli/card_commands.h"

#include <algorithm>
#include <charconv>

#include "app/cli/texts.h"
#include "base/wipe.h"
#include "card/pin_rule.h"
#include "card/readers.h"
#include "certs/cert_record.h"
#include "certs/discovery.h"
#include "certs/dispatch.h"

namespace {

// Connects the command line to the card readers and to certificate discovery. RunLectores prints
// the readers and RunCertificados the records that DiscoverCertificates returns, both numbered
// from 1. OpenCardSigner runs discovery as well, lets ChooseCardRecord pick one DNIe record and
// wraps it in a CardSigner, which signs through RunSignerCallback. The constants at the end are
// the entries through which the tables in commands.cpp reach this code.
const char* KindName(ReaderKind kind) {
  switch (kind) {
    case ReaderKind::Contact: return cli_text::kReaderContact;
    case ReaderKind::Contactless: return cli_text::kReaderContactless;
    default: return cli_text::kReaderUnknown;
  }
}

int RunLectores(const CliArgs& args, CliIo& io) {
  if (!args.empty()) return UsageError(io, cli_text::kNoArguments);
  std::string message;
  const std::vector<std::string> readers = EnumerateReaders(message);
  // Having no reader at all counts as a failure, with the text from EnumerateReaders as its
  // reason.
  if (readers.empty()) {
    std::fprintf(io.err, "%s\n", message.c_str());
    return kExitFailed;
  }
  const int preferred = PickDefaultReader(readers);
  for (size_t i = 0; i < readers.size(); ++i) {
    // The index is cast to int to match the type of the preferred one, so a negative preference
    // would mark no reader.
    std::fprintf(io.out, "%zu\t%s\t%s%s\n", i + 1, KindName(ClassifyReader(readers[i])), readers[i].c_str(),
                 static_cast<int>(i) == preferred ? cli_text::kDefaultReaderMark : "");
  }
  return kExitSigned;
}

// An absent option and one given as empty both come back as an empty string; where the difference
// matters, the callers use count().
std::string Value(const CliOptionValues& values, const std::string& name) {
  const auto found = values.find(name);
  return found == values.end() ? std::string() : found->second;
}

// The static lives inside the function because kCertificadosCommand calls it while globals are
// being initialised; it is built by whichever call comes first.
const CliOptions& CertificadosOptions() {
  static const CliOptions options = {
      {"--lector", "NOMBRE", cli_text::kListReaderHelp},
      {"--p12", "FICHERO", cli_text::kListP12Help},
      {"--contrasena-desde", "FICHERO", cli_text::kListP12PasswordHelp},
      {"--pkcs11", "MODULO.so", cli_text::kPkcs11Help},
      {"--nss", "CARPETA", cli_text::kNssHelp},
  };
  return options;
}

int RunCertificados(const CliArgs& args, CliIo& io) {
  CliOptionValues values;
  std::string problem;
  // The null inputs pointer makes a stray positional argument a usage error.
  if (!ParseCliLine(args, CertificadosOptions(), values, nullptr, problem)) {
    return UsageError(io, problem);
  }
  const bool withP12 = values.count("--p12") != 0;
  // Tested ahead of the read further down, so that a missing password source ends in kExitUsage
  // and not in kExitFailed.
  if (withP12 &&
      !SecretFromTerminalAllowed(values, "--contrasena-desde", cli_text::kP12Secret, io, problem)) {
    return UsageError(io, problem);
  }
  if (!withP12 && values.count("--contrasena-desde") != 0) {
    return UsageError(io, cli_text::kPasswordOnlyWithP12);
  }
  SignerSettings settings;
  settings.reader = Value(values, "--lector");
  settings.p12Path = Value(values, "--p12");
  AddTokenSources(values, settings);
  // The prompt names the PKCS#12 file, so the path has to be in the settings before this call.
  if (withP12 && !ReadSecretOption(values, "--contrasena-desde", cli_text::PasswordPrompt(settings.p12Path),
                                   io, settings.p12Password, problem)) {
    std::fprintf(io.err, "%s\n", problem.c_str());
    return kExitFailed;
  }
  std::string status;
  const std::vector<CertRecord> records = DiscoverCertificates(settings, status);
  // The listing below needs only the records, so the password goes as soon as discovery returns.
  WipeSignerSecrets(settings);
  for (size_t i = 0; i < records.size(); ++i) {
    const CertInfo& cert = records[i].cert;
    // An issuer without a short name is shown by its full distinguished name.
    const std::string& issuer = cert.issuerName.empty() ? cert.issuerDn : cert.issuerName;
    const std::string identifier = RecordIdentifier(records[i]);
    // The tab before the identifier is dropped together with it, so a line has five columns
    // without one and six with it.
    std::fprintf(io.out, "%zu\t%s\t%s\t%s\t%s%s%s\n", i + 1, OriginText(records[i]).c_str(),
                 records[i].label.c_str(), issuer.c_str(), FormatExpiry(cert).c_str(),
                 identifier.empty() ? "" : "\t", identifier.c_str());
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
    // The stored text doubles as the failure flag tested at the top. An empty reason must
    // therefore be replaced, or the next call would ask the card again.
    if (signature.empty()) firstError_ = error.empty() ? cli_text::kCardDidNotSign : error;
    return signature;
  }

 private:
  // A copy, because the vector it comes from ends with OpenCardSigner while the signer lives on.
  CertRecord record_;
  SignerSettings settings_;
  std::string firstError_;
};

// Record N (1-based) of the list, or the first DNIe record without N.
bool ChooseCardRecord(const std::vector<CertRecord>& records, const std::string& number,
                      const std::string& status, size_t& index, std::string& error) {
  if (number.empty()) {
    // The loop counts in the output parameter itself: on success it stays at the match, and
    // without one it equals the size of the list, so callers must not use it after false.
    for (index = 0; index < records.size(); ++index) {
      if (records[index].origin == CertOrigin::Dnie) return true;
    }
    error = cli_text::NoCardCertificate(status);
    return false;
  }
  size_t n = 0;
  const auto parsed = std::from_chars(number.data(), number.data() + number.size(), n);
  // The whole text must be a number within the list. With 3 records, "3" gives index 2, while "0",
  // "4" and "2x" are refused; in "2x" the parser stops before the end of the text.
  if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || n == 0 ||
      n > records.size()) {
    error = cli_text::NotInList(number);
    return false;
  }
  index = n - 1;
  // Numbers run over all the records, not only those of the DNIe, so a valid one may name another
  // kind of certificate; it is refused, not replaced by the nearest card record.
  if (records[index].origin != CertOrigin::Dnie) {
    error = cli_text::NotCardCertificate(number);
    return false;
  }
  return true;
}

std::unique_ptr<CliSigner> OpenCardSigner(const CliOptionValues& values, size_t signatures, CliIo& io,
                                          std::string& error) {
  (void)signatures;  // a card signs one at a time, asked each time
  // Decided before the PIN is asked for, as no PIN could change the answer.
  if (WantsRsaPss(values)) {
    error = cli_text::kCardSignsPkcs1Only;
    return nullptr;
  }
  SignerSettings settings;
  settings.reader = Value(values, "--lector");
  if (!ReadSecretOption(values, "--pin-desde", cli_text::kPinPrompt, io, settings.pin, error)) {
    return nullptr;
  }
  // The card's own rule, before any card is touched.
  if (!settings.pin.empty()) error = PinRuleProblem(settings.pin);
  if (!error.empty()) {
    WipeSignerSecrets(settings);
    return nullptr;
  }
  std::string status;
  const std::vector<CertRecord> records = DiscoverCertificates(settings, status);
  size_t index = 0;
  std::unique_ptr<CliSigner> signer;
  if (ChooseCardRecord(records, Value(values, "--certificado"), status, index, error)) {
    signer = std::make_unique<CardSigner>(records[index], settings);
  }
  // Runs whether or not a record was chosen. It has to follow the construction above, or the
  // signer would copy settings already wiped.
  WipeSignerSecrets(settings);
  return signer;
}

}  // namespace

// A namespace-scope const is private to its file by default; the extern declaration in
// card_commands.h is what lets commands.cpp link to it. The values follow the field order of
// CliCommand, and the empty braces stand for no options and no JSON keys.
const CliCommand kLectoresCommand = {"lectores",
                                     cli_text::kLectoresSummary,
                                     "sellora-cli lectores\n",
                                     {},
                                     "sellora-cli lectores",
                                     RunLectores,
                                     {{kExitSigned, cli_text::kExitReadersListed},
                                      {kExitFailed, cli_text::kExitNoReaders},
                                      {kExitUsage, cli_text::kExitUsage}},
                                     {}};

// Takes its options from the function the parser uses, so help and parsing agree. CliCommands()
// copies this object on its first call, so that call must not come from another file's global
// initialiser, which might run before this one.
const CliCommand kCertificadosCommand = {"certificados",
                                         cli_text::kCertificadosSummary,
                                         cli_text::kCertificadosSynopsis,
                                         CertificadosOptions(),
                                         cli_text::kCertificadosExample,
                                         RunCertificados,
                                         {{kExitSigned, cli_text::kExitCertificatesListed},
                                          {kExitFailed, cli_text::kExitNoCertificates},
                                          {kExitUsage, cli_text::kExitUsage}},
                                         {}};

// Here --certificado takes a list number, whereas in the token kind of commands.cpp the same name
// is the selector and takes an identifier.
const CliSignerKind kCardSignerKind = {"--lector",
                                       {{"--lector", "NOMBRE", cli_text::kSignReaderHelp},
                                        {"--pin-desde", "FICHERO", cli_text::kPinHelp},
                                        {"--certificado", "N", cli_text::kCertificateHelp}},
                                       "--pin-desde",
                                       cli_text::kPinSecret,
                                       OpenCardSigner};
