// SPDX-License-Identifier: GPL-3.0-or-later
// "sellora-cli firmar": signs each input beside itself (or into --salida)
// with the signer chosen on the command line.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include "app/cli/cli.h"
#include "app/cli/texts.h"
#include "app/sign_defaults.h"
#include "app/sign_level.h"
#include "base/files.h"
#include "base/wipe.h"
#include "net/http_client.h"
#include "pdf/form/fill_update.h"
#include "pdf/form/values_file.h"
#include "pdf/ink/page_ink.h"
#include "pdf/sign/page_list.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/sign_pdf.h"
#include "tsp/tsa_client.h"

namespace {

// The values may be typed with or without their accents.
constexpr std::string_view kListedPagesPrefixes[] = {"páginas:", "paginas:"};

struct FirmarLine {
  CliOptionValues values;
  std::vector<std::string> inputs;
};

bool IsCommonOption(std::string_view name) {
  const CliOptions& common = FirmarOptions();
  return std::any_of(common.begin(), common.end(),
                     [&](const CliOption& option) { return option.name == name; });
}

// Every option "firmar" knows: its own and those of each signer kind.
CliOptions KnownOptions() {
  CliOptions known = FirmarOptions();
  for (const CliSignerKind& kind : CliSignerKinds()) {
    known.insert(known.end(), kind.options.begin(), kind.options.end());
  }
  return known;
}

bool ParseStamp(const CliOptionValues& values, StampPlacement& placement) {
  const auto found = values.find("--sello");
  const std::string mode = found == values.end() ? "primera" : found->second;
  placement = StampPlacement{};
  if (mode == "primera")
    placement.mode = StampMode::FirstPage;
  else if (mode == "última" || mode == "ultima")
    placement.mode = StampMode::LastPage;
  else if (mode == "todas")
    placement.mode = StampMode::AllPages;
  else if (mode == "invisible")
    placement.mode = StampMode::Invisible;
  else {
    for (std::string_view prefix : kListedPagesPrefixes) {
      if (mode.starts_with(prefix) && mode.size() > prefix.size()) {
        placement.mode = StampMode::ListedPages;
        placement.pages = mode.substr(prefix.size());
        return true;
      }
    }
    return false;
  }
  return true;
}

// A page list is the user's to mend before any key is touched: its form at
// once, its pages against each input the reader can open (one it cannot is
// reported when its turn comes).
bool CheckPageListAgainstInputs(const std::string& pages, const std::vector<std::string>& inputs,
                                std::string& problem) {
  problem = PageListProblem(pages, std::numeric_limits<size_t>::max());
  if (!problem.empty()) return false;
  for (const std::string& input : inputs) {
    struct stat info {};
    SourcePdf source;
    std::string ignored;
    if (stat(input.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (!LoadSourcePdf(input, source, ignored)) continue;
    problem = PageListProblem(pages, source.pages.size());
    if (!problem.empty()) {
      problem = input + ": " + problem;
      return false;
    }
  }
  return true;
}

// The one signer kind whose selector was given, and no option of another.
bool ChooseSigner(const CliOptionValues& values, const CliSignerKind*& chosen, std::string& problem) {
  chosen = nullptr;
  // A kind whose selector is an option of another kind chosen too gives way
  // to it ("--lector X --certificado 2" is the card's).
  const auto givesWay = [&values](const CliSignerKind& kind) {
    for (const CliSignerKind& other : CliSignerKinds()) {
      if (&other == &kind || values.count(std::string(other.selector)) == 0) continue;
      for (const CliOption& option : other.options) {
        if (option.name == kind.selector) return true;
      }
    }
    return false;
  };
  for (const CliSignerKind& kind : CliSignerKinds()) {
    if (values.count(std::string(kind.selector)) == 0 || givesWay(kind)) continue;
    if (chosen != nullptr) return problem = cli_text::kOneSigner, false;
    chosen = &kind;
  }
  if (chosen == nullptr) {
    std::string selectors;
    for (size_t i = 0; i < CliSignerKinds().size(); ++i) {
      selectors += (i == 0 ? "" : cli_text::kOr) + std::string(CliSignerKinds()[i].selector);
    }
    problem = cli_text::NothingToSignWith(selectors);
    return false;
  }
  for (const auto& entry : values) {
    const std::string& name = entry.first;  // clang 14 captures no structured binding
    const bool common = IsCommonOption(name);
    const bool own = std::any_of(chosen->options.begin(), chosen->options.end(),
                                 [&](const CliOption& option) { return option.name == name; });
    if (!common && !own) return problem = cli_text::NotWith(name, chosen->selector), false;
  }
  return true;
}

bool HasValue(const CliOptionValues& values, const char* name) { return values.count(name) != 0; }

// At most one secret comes from standard input.
bool OneSecretFromStdin(const CliOptionValues& values) {
  int fromStdin = 0;
  for (const char* option :
       {"--contrasena-desde", "--pin-desde", "--tsa-contrasena-desde", "--contrasena-documento-desde"}) {
    const auto found = values.find(option);
    fromStdin += found != values.end() && found->second == "-";
  }
  return fromStdin <= 1;
}

// The password of encrypted inputs, read once for the run (only from the
// source given, never as an argument) and wiped when the run ends.
struct DocumentPassword {
  std::string text;
  ~DocumentPassword() { Wipe(text); }
};

bool ReadDocumentPassword(const CliOptionValues& values, CliIo& io, DocumentPassword& password,
                          std::string& error) {
  if (!HasValue(values, "--contrasena-documento-desde")) return true;
  return ReadSecretOption(values, "--contrasena-documento-desde", "", io, password.text, error);
}

// --campo may repeat, so it is taken out of the line before the other
// options are parsed ("--campo V" and "--campo=V"; "--" ends the options).
CliArgs TakeFieldOptions(const CliArgs& args, std::vector<std::string>& fields, std::string& problem) {
  CliArgs rest;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || (arg != "--campo" && !arg.starts_with("--campo="))) {
      optionsEnded = optionsEnded || arg == "--";
      rest.push_back(arg);
    } else if (arg == "--campo") {
      if (i + 1 >= args.size())
        problem = cli_text::kFieldNeedsValue;
      else
        fields.push_back(args[++i]);
    } else {
      fields.push_back(arg.substr(8));
    }
  }
  return rest;
}

constexpr uint64_t kMaxValuesFile = 1u << 20;

// The values of --campos-desde, then of each --campo (which wins over the
// file for the same field).
bool ReadFieldValues(const CliOptionValues& values, const std::vector<std::string>& assignments,
                     std::vector<FieldValue>& fields, std::string& problem) {
  if (auto from = values.find("--campos-desde"); from != values.end()) {
    struct stat info {};
    Bytes bytes;
    if (stat(from->second.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) > kMaxValuesFile || !ReadWholeFile(from->second, bytes)) {
      problem = cli_text::FieldsFileUnreadable(from->second);
      return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!ParseFieldValuesJson(text, fields, problem)) return false;
  }
  for (const std::string& assignment : assignments) {
    FieldValue value;
    if (!ParseFieldAssignment(assignment, value)) return problem = cli_text::kFieldNeedsValue, false;
    std::erase_if(fields, [&](const FieldValue& given) { return given.name == value.name; });
    fields.push_back(std::move(value));
  }
  return true;
}

// Values the form of an input does not take are the user's to mend before
// any key is touched; an input the reader cannot open is reported in its turn.
bool CheckFieldsAgainstInputs(const std::vector<FieldValue>& fields, const std::vector<std::string>& inputs,
                              std::string& problem) {
  if (fields.empty()) return true;  // nothing to check: no input is read twice
  for (const std::string& input : inputs) {
    struct stat info {};
    SourcePdf source;
    std::string ignored;
    if (stat(input.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (!LoadSourcePdf(input, source, ignored)) continue;
    std::vector<FieldChange> changes;
    std::string error;
    if (!CheckFieldValues(ReadForm(source), fields, changes, error)) {
      problem = cli_text::InputProblem(input, error);
      return false;
    }
  }
  return true;
}

SignOptions OptionsFor(const CliSigner& signer, const CliOptionValues& values, const TsaChoice& tsa) {
  // A signer still opening gives its name and chain later (SignOne).
  SignOptions options = DefaultSignOptions(signer.Opening() ? CertInfo{} : signer.Certificate());
  if (!signer.Opening()) options.extraCertificates = signer.ChainCertificates();
  options.rsaPss = signer.SignsWithPss();
  if (auto it = values.find("--nombre"); it != values.end()) options.name = it->second;
  if (auto it = values.find("--razon"); it != values.end()) options.reason = it->second;
  if (auto it = values.find("--lugar"); it != values.end()) {
    options.location = it->second;
    options.statesLocation = !it->second.empty();
  }
  if (tsa.wanted) {
    const TsaSettings* settings = &tsa.settings;
    options.timestamp = [settings](const Bytes& signature, Bytes& token, std::string& text) {
      return TimeStampSignature(*settings, signature, token, text);
    };
  }
  // Reason and location typed by the user also appear on the stamp.
  options.stampReasonAndLocation = values.count("--razon") != 0 || values.count("--lugar") != 0;
  return options;
}

// What signing one input printed, kept until its turn comes.
struct InputReport {
  std::string out, err;
  bool isSigned = false;
};

// Signs one input and records its status line. Inputs signed at once (or the
// same input twice) still get distinct names: each output claims the first
// free candidate by link at its end.
InputReport SignOne(const std::string& input, const CliOptionValues& values, const StampPlacement& placement,
                    const TsaChoice& tsa, const DocumentPassword& password,
                    const std::vector<FieldValue>& fields, CliSigner& signer) {
  InputReport report;
  const auto salida = values.find("--salida");
  const std::string chosen = salida != values.end() ? salida->second : std::string();
  SignRequest request;
  request.outputCandidates = SignedCopyNames(input, chosen);
  // Said before the signer is asked; the engine claims the name at the end.
  if (FirstFreeName(request.outputCandidates).empty()) {
    report.err = (chosen.empty() ? NoFreeOutputNameMessage(input) : cli_text::OutputExists(chosen)) + "\n";
    return report;
  }
  request.sourcePath = input;
  // A key still opening is waited for once the document is read and hashed;
  // if it does not open, its reason is all that is said, as at the start.
  std::string keyError;
  if (signer.Opening()) {
    request.completeSigner = [&signer, &keyError](CertInfo& cert, SignOptions& options, std::string& error) {
      if (!signer.Ready(error)) {
        keyError = error;
        return false;
      }
      cert = signer.Certificate();
      options.extraCertificates = signer.ChainCertificates();
      return true;
    };
  } else {
    request.cert = signer.Certificate();
  }
  request.cmsLimit = kSignCommandCmsLimit;
  request.signer = [&signer](const Bytes& data, std::string& text) { return signer.Sign(data, text); };
  request.options = OptionsFor(signer, values, tsa);
  if (!fields.empty()) request.formObjects = FillFormCallback(fields);
  request.placement = placement;
  request.documentPassword = password.text;
  request.level = tsa.level;
  request.stampInk = PageInkOf(input);
  const SignResult result = SignPdfAtLevel(request, tsa.settings);
  Wipe(request.documentPassword);
  if (!keyError.empty()) {
    report.err = keyError + "\n";
    return report;
  }
  if (!result.isWritten) {
    report.err = FailedStatusText(result) + "\n";
    if (result.error == reader_text::kNeedsPassword)
      report.err += cli_text::kDocumentPasswordHint + std::string("\n");
    return report;
  }
  report.out = SignedStatusText(result.outputPath, result);
  report.out += "\n";
  report.isSigned = true;
  return report;
}

constexpr size_t kMaxDefaultWorkers = 8;
constexpr size_t kMaxWorkers = 64;

// --paralelo N: 1..64; by default the number of cores, at most 8.
bool ParseWorkers(const CliOptionValues& values, size_t& workers) {
  const auto found = values.find("--paralelo");
  if (found == values.end()) {
    workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxDefaultWorkers);
    return true;
  }
  const std::string& text = found->second;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), workers);
  return ec == std::errc() && end == text.data() + text.size() && workers >= 1 && workers <= kMaxWorkers;
}

// The status lines of one input.
void PrintReport(const InputReport& report, CliIo& io) {
  std::fputs(report.err.c_str(), io.err);
  std::fputs(report.out.c_str(), io.out);
  std::fflush(io.out);  // each status line as soon as it is known
}

// "[i/n] input" before an input's lines, when there are several.
void PrintProgress(size_t i, const std::vector<std::string>& inputs, CliIo& io) {
  if (inputs.size() > 1) std::fprintf(io.err, "[%zu/%zu] %s\n", i + 1, inputs.size(), inputs[i].c_str());
}

// Signs every input, with `workers` threads when the signer can sign
// concurrently (a card cannot: one thing at a time, on this thread). Lines
// come out in input order, each input's as soon as it and all before it are
// done. SignPdf keeps no shared state, so runs of it may overlap.
bool SignAll(const std::vector<std::string>& inputs, const CliOptionValues& values,
             const StampPlacement& placement, const TsaChoice& tsa, const DocumentPassword& password,
             const std::vector<FieldValue>& fields, CliSigner& signer, size_t workers, CliIo& io) {
  const size_t count = inputs.size();
  bool allSigned = true;
  signer.ExpectSignatures(count);
  // The time-stamp client is not shared between threads: with --tsa one at a time.
  if (workers < 2 || count < 2 || !signer.ConcurrentSigning() || tsa.wanted) {
    for (size_t i = 0; i < count; ++i) {
      PrintProgress(i, inputs, io);
      const InputReport report = SignOne(inputs[i], values, placement, tsa, password, fields, signer);
      PrintReport(report, io);
      allSigned = report.isSigned && allSigned;
    }
    return allSigned;
  }
  std::vector<InputReport> reports(count);
  std::vector<bool> done(count, false);
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < count;) {
      InputReport report = SignOne(inputs[i], values, placement, tsa, password, fields, signer);
      std::lock_guard<std::mutex> lock(mutex);
      reports[i] = std::move(report);
      done[i] = true;
      finished.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (size_t t = 0; t < std::min(workers, count); ++t) threads.emplace_back(work);
  for (size_t i = 0; i < count; ++i) {
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&] { return done[i]; });
    const InputReport report = std::move(reports[i]);
    lock.unlock();
    PrintProgress(i, inputs, io);
    PrintReport(report, io);
    allSigned = report.isSigned && allSigned;
  }
  for (std::thread& t : threads) t.join();
  return allSigned;
}

}  // namespace

// Usage problems of the --tsa options; empty when they fit together.
std::string TsaUsageProblem(const CliOptionValues& values, CliIo& io) {
  if (auto level = values.find("--nivel"); level != values.end()) {
    SignatureLevel parsed;
    if (!ParseSignatureLevel(level->second, parsed)) return cli_text::kBadLevel;
    if (parsed != SignatureLevel::BB && !HasValue(values, "--tsa")) return cli_text::kLevelNeedsTsa;
  }
  if (!HasValue(values, "--tsa")) {
    if (HasValue(values, "--tsa-usuario")) return cli_text::kTsaUserOnlyWithTsa;
    if (HasValue(values, "--tsa-contrasena-desde")) return cli_text::kTsaPasswordOnlyWithTsa;
    return {};
  }
  if (HttpUrlOrigin(values.at("--tsa")).empty()) return cli_text::kTsaNotUrl;
  if (UrlHasUserInfo(values.at("--tsa"))) return cli_text::kTsaUserInUrl;
  if (auto level = values.find("--nivel"); level != values.end() && level->second == "b-b") {
    return cli_text::kLevelBbWithTsa;
  }
  if (HasValue(values, "--tsa-contrasena-desde") && !HasValue(values, "--tsa-usuario")) {
    return cli_text::kTsaPasswordNeedsUser;
  }
  std::string problem;
  if (HasValue(values, "--tsa-usuario") &&
      !SecretFromTerminalAllowed(values, "--tsa-contrasena-desde", cli_text::kTsaSecret, io, problem)) {
    return problem;
  }
  return {};
}

bool ReadTsaChoice(const CliOptionValues& values, CliIo& io, TsaChoice& choice, std::string& error) {
  if (!HasValue(values, "--tsa")) return true;
  choice.wanted = true;
  choice.settings.url = values.at("--tsa");
  choice.level = SignatureLevel::BT;
  if (auto level = values.find("--nivel"); level != values.end())
    ParseSignatureLevel(level->second, choice.level);
  const auto user = values.find("--tsa-usuario");
  if (user == values.end()) return true;
  choice.settings.user = user->second;
  return ReadSecretOption(values, "--tsa-contrasena-desde", cli_text::TsaPasswordPrompt(user->second), io,
                          choice.settings.password, error);
}

const CliOptions& FirmarOptions() {
  static const CliOptions options = {
      {"--sello", "MODO", cli_text::kStampHelp},
      {"--posicion", "SITIO", cli_text::kPositionHelp},
      {"--nombre", "TEXTO", cli_text::kNameHelp},
      {"--razon", "TEXTO", cli_text::kReasonHelp},
      {"--lugar", "TEXTO", cli_text::kPlaceHelp},
      {"--salida", "FICHERO", cli_text::kOutputHelp},
      {"--tsa", "URL", cli_text::kTsaHelp},
      {"--tsa-usuario", "USUARIO", cli_text::kTsaUserHelp},
      {"--tsa-contrasena-desde", "FICHERO", cli_text::kTsaPasswordHelp},
      {"--contrasena-documento-desde", "FICHERO", cli_text::kDocumentPasswordHelp},
      {"--nivel", "NIVEL", cli_text::kLevelHelp},
      {"--paralelo", "N", cli_text::kParallelHelp},
      {"--campo", "NOMBRE=VALOR", cli_text::kFieldHelp},
      {"--campos-desde", "FICHERO", cli_text::kFieldsFromHelp},
      {"--esquema-rsa", "pkcs1|pss", cli_text::kRsaSchemeHelp},
  };
  return options;
}

bool WantsRsaPss(const CliOptionValues& values) {
  const auto found = values.find("--esquema-rsa");
  return found != values.end() && found->second == "pss";
}

int RunFirmar(const CliArgs& args, CliIo& io) {
  FirmarLine line;
  std::string problem;
  std::vector<std::string> assignments;
  const CliArgs rest = TakeFieldOptions(args, assignments, problem);
  if (!problem.empty()) return UsageError(io, problem);
  if (!ParseCliLine(rest, KnownOptions(), line.values, &line.inputs, problem)) {
    return UsageError(io, problem);
  }
  if (line.inputs.empty()) return UsageError(io, cli_text::kNoInput);
  if (line.values.count("--salida") != 0 && line.inputs.size() != 1) {
    return UsageError(io, cli_text::kOutputOnlyWithOne);
  }
  StampPlacement placement;
  if (!ParseStamp(line.values, placement)) {
    return UsageError(io, cli_text::kBadStamp);
  }
  if (placement.mode == StampMode::ListedPages &&
      !CheckPageListAgainstInputs(placement.pages, line.inputs, problem)) {
    return UsageError(io, problem);
  }
  if (auto it = line.values.find("--posicion");
      it != line.values.end() && !ParseStampPosition(it->second, placement.position)) {
    return UsageError(io, cli_text::kBadPosition);
  }
  size_t workers = 1;
  if (!ParseWorkers(line.values, workers)) {
    return UsageError(io, cli_text::BadParallel(std::to_string(kMaxWorkers)));
  }
  const CliSignerKind* kind = nullptr;
  if (!ChooseSigner(line.values, kind, problem) ||
      !SecretFromTerminalAllowed(line.values, kind->secretOption, kind->secretWhat, io, problem)) {
    return UsageError(io, problem);
  }
  if (problem = TsaUsageProblem(line.values, io); !problem.empty()) return UsageError(io, problem);
  if (const auto scheme = line.values.find("--esquema-rsa");
      scheme != line.values.end() && scheme->second != "pss" && scheme->second != "pkcs1")
    return UsageError(io, cli_text::BadRsaScheme(scheme->second));
  if (!OneSecretFromStdin(line.values)) return UsageError(io, cli_text::kOneSecretFromStdin);
  std::vector<FieldValue> fields;
  if (!ReadFieldValues(line.values, assignments, fields, problem) ||
      !CheckFieldsAgainstInputs(fields, line.inputs, problem)) {
    return UsageError(io, problem);
  }
  std::string error;
  std::unique_ptr<CliSigner> signer = kind->open(line.values, line.inputs.size(), io, error);
  if (!signer) {
    std::fprintf(io.err, "%s\n", error.c_str());
    return kExitFailed;
  }
  // Secrets asked after the key's are asked only once it opened.
  if (signer->Opening() &&
      (line.values.count("--tsa-usuario") != 0 || line.values.count("--contrasena-documento-desde") != 0) &&
      !signer->Ready(error)) {
    std::fprintf(io.err, "%s\n", error.c_str());
    return kExitFailed;
  }
  // The time-stamp server's password after the signer's own, when both are typed.
  TsaChoice tsa;
  if (!ReadTsaChoice(line.values, io, tsa, error)) {
    std::fprintf(io.err, "%s\n", error.c_str());
    return kExitFailed;
  }
  DocumentPassword password;
  if (!ReadDocumentPassword(line.values, io, password, error)) {
    std::fprintf(io.err, "%s\n", error.c_str());
    return kExitFailed;
  }
  return SignAll(line.inputs, line.values, placement, tsa, password, fields, *signer, workers, io)
             ? kExitSigned
             : kExitFailed;
}
