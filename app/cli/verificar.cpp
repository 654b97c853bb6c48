// SPDX-License-Identifier: GPL-3.0-or-later
// "sellora-cli verificar": the verdict of every signature of each file, as
// text blocks with a summary line per file, or as one JSON object per line.
#include <charconv>
#include <ctime>
#include <string>
#include <vector>

#include "app/cli/cli.h"
#include "app/cli/texts.h"
#include "base/files.h"
#include "base/secret_line.h"
#include "base/wipe.h"
#include "pdf/sign/pdf_strings.h"
#include "pdf/verify/signed_version.h"
#include "pdf/verify/verify_pdf.h"

namespace {

// Runs the verification command: the arguments are parsed into one VerificarLine, and no file is
// touched until the whole line has been accepted. RunVerificar then builds one trust store, fixes
// one verification time and reads the password once, so every input is judged under the same
// conditions. Each file becomes a FileReport, which is either printed as JSON or text or, when a
// signature number was given, handed to WriteVersion to extract one signed revision. Only the
// overall result is carried from file to file: a single report that is not all valid makes the
// exit status a failure.
struct VerificarLine {
  std::vector<std::string> trust;
  std::vector<std::string> inputs;
  bool json = false;
  std::string passwordFrom;  // --contrasena-documento-desde, empty when not given
  int signedVersion = 0;     // --version-firmada N, 0 when not given
  std::string signedVersionOutput;
  bool online = false;
};

// Returns false with `problem` set at the first mistake; `return problem = text, false` assigns
// first and then yields false through the comma operator. `line` may be half filled by then, so it
// must not be used after a failure.
bool ParseLine(const CliArgs& args, VerificarLine& line, std::string& problem) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument or a lone "-" is shorter than two characters and counts as an input, as
    // does everything after "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.inputs.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--json") {
      line.json = true;
    } else if (arg == "--contrasena-documento-desde") {
      if (i + 1 >= args.size() || !line.passwordFrom.empty())
        return problem = cli_text::kDocumentPasswordValue, false;
      line.passwordFrom = args[++i];
    } else if (arg == "--en-linea") {
      line.online = true;
    } else if (arg == "--confianza") {
      if (i + 1 >= args.size()) return problem = cli_text::kNoTrustValue, false;
      line.trust.push_back(args[++i]);
    } else if (arg.starts_with("--confianza=")) {
      line.trust.push_back(arg.substr(12));
    } else if (arg == "--version-firmada") {
      // Two values must follow: with the option at index 1, at least four arguments. A second use
      // is refused because a stored number is at least 1.
      if (i + 2 >= args.size() || line.signedVersion != 0)
        return problem = cli_text::kSignedVersionValues, false;
      const std::string& number = args[++i];
      int value = 0;
      const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
      // The whole text must be a number: "2x" stops before the x and is refused, and so are "0",
      // "-1" and a value too large for int.
      if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || value < 1)
        return problem = cli_text::kSignedVersionValues, false;
      line.signedVersion = value;
      line.signedVersionOutput = args[++i];
    } else {
      std::vector<std::string_view> names;
      for (const CliOption& option : VerificarOptions()) names.push_back(option.name);
      names.push_back("--help");
      const std::string name = arg.substr(0, arg.find('='));
      const std::string nearest = NearestName(name, names);
      return problem =
                 nearest.empty() ? cli_text::UnknownOption(name) : cli_text::UnknownOptionNear(name, nearest),
             false;
    }
  }
  if (line.inputs.empty()) return problem = cli_text::kNoDocument, false;
  if (line.signedVersion != 0 && line.inputs.size() != 1)
    return problem = cli_text::kSignedVersionOneDocument, false;
  return true;
}

// --version-firmada: what signature N signed, written to its own file.
int WriteVersion(const VerificarLine& line, const FileReport& report, CliIo& io) {
  if (!report.readable) {
    std::fprintf(io.err, "sellora-cli: %s\n", SummaryLine(report).c_str());
    return kExitFailed;
  }
  const size_t n = static_cast<size_t>(line.signedVersion);
  if (n > report.signatures.size()) {
    std::fprintf(io.err, "sellora-cli: %s\n",
                 cli_text::NoSuchSignature(FormatInteger(line.signedVersion),
                                           FormatInteger(static_cast<int64_t>(report.signatures.size())))
                     .c_str());
    return kExitFailed;
  }
  // ParseLine keeps N at 1 or more and the test above caps it at the count, so N - 1 is a valid
  // index: signature 1 is element 0.
  const SignatureReport& s = report.signatures[n - 1];
  if (!s.byteRangeOk || s.signedEnd == 0) {
    std::fprintf(io.err, "sellora-cli: %s\n",
                 cli_text::NoSignedRange(FormatInteger(line.signedVersion)).c_str());
    return kExitFailed;
  }
  const std::string& output = line.signedVersionOutput;
  if (!WriteSignedVersion(report.path, s.signedEnd, output)) {
    std::fprintf(io.err, "sellora-cli: %s\n",
                 (PathIsTaken(output) ? cli_text::OutputExists(output) : cli_text::CannotWriteVersion(output))
                     .c_str());
    return kExitFailed;
  }
  std::fprintf(io.out, "%s\n",
               cli_text::SignedVersionWritten(FormatInteger(line.signedVersion), DisplayText(s.signerName),
                                              VerdictText(s.verdict), output,
                                              FormatInteger(static_cast<int64_t>(s.signedEnd)))
                   .c_str());
  return kExitSigned;
}

}  // namespace

int RunVerificar(const CliArgs& args, CliIo& io) {
  VerificarLine line;
  std::string problem;
  if (!ParseLine(args, line, problem)) return UsageError(io, problem);
  for (const std::string& path : line.trust) {
    // Each path is loaded alone first, to name the one that gives no anchors; that is a warning
    // and the run goes on.
    if (LoadTrustStore({path}, false).Anchors().empty())
      std::fputs(cli_text::NoTrustedCertificates(path).c_str(), io.err);
  }
  const TrustStore store = LoadTrustStore(line.trust);
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // The password of protected documents, read once and wiped at the end.
  struct Password {
    std::string text;
    // The destructor wipes the text on every return below, including the early ones.
    ~Password() { Wipe(text); }
  } password;
  if (!line.passwordFrom.empty()) {
    SecretLineFailure failure = SecretLineFailure::None;
    int openErrno = 0;
    if (!ReadSecretLine(line.passwordFrom, io.in, password.text, failure, openErrno)) {
      std::fprintf(io.err, "sellora-cli: %s\n", cli_text::CannotRead(line.passwordFrom).c_str());
      return kExitFailed;
    }
  }
  bool allValid = true;
  for (const std::string& path : line.inputs) {
    VerifyOptions options;
    options.online = line.online;
    options.password = password.text;
    const FileReport report = VerifyPdfFile(path, store, now, options);
    // `options` holds its own copy of the password, which ~Password does not reach, so it is wiped
    // after each file.
    Wipe(options.password);
    // ParseLine allowed only one input here, so returning from inside the loop skips no file.
    if (line.signedVersion != 0) return WriteVersion(line, report, io);
    allValid = allValid && AllValid(report);
    if (line.json) {
      std::fprintf(io.out, "%s\n", ReportJson(report).c_str());
      continue;
    }
    for (const SignatureReport& signature : report.signatures)
      std::fprintf(io.out, "%s\n", SignatureText(signature).c_str());
    std::fprintf(io.out, "%s\n", SummaryLine(report).c_str());
    if (line.inputs.size() > 1) std::fputs("\n", io.out);
  }
  return allValid ? kExitSigned : kExitFailed;
}
