// SPDX-License-Identifier: GPL-3.0-or-later
// "sellora-cli verificar": the verdict of every signature of each file, as
// text blocks with a summary line per file, or as one JSON object per line.
#include <ctime>
#include <string>
#include <vector>

#include "app/cli/cli.h"
#include "app/cli/texts.h"
#include "pdf/verify/verify_pdf.h"

namespace {

struct VerificarLine {
  std::vector<std::string> trust;
  std::vector<std::string> inputs;
  bool json = false;
};

bool ParseLine(const CliArgs& args, VerificarLine& line, std::string& problem) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.inputs.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--json") {
      line.json = true;
    } else if (arg == "--confianza") {
      if (i + 1 >= args.size()) return problem = cli_text::kNoTrustValue, false;
      line.trust.push_back(args[++i]);
    } else if (arg.starts_with("--confianza=")) {
      line.trust.push_back(arg.substr(12));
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
  return true;
}

}  // namespace

int RunVerificar(const CliArgs& args, CliIo& io) {
  VerificarLine line;
  std::string problem;
  if (!ParseLine(args, line, problem)) return UsageError(io, problem);
  for (const std::string& path : line.trust) {
    if (LoadTrustStore({path}, false).Anchors().empty())
      std::fputs(cli_text::NoTrustedCertificates(path).c_str(), io.err);
  }
  const TrustStore store = LoadTrustStore(line.trust);
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  bool allValid = true;
  for (const std::string& path : line.inputs) {
    const FileReport report = VerifyPdfFile(path, store, now);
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
