// SPDX-License-Identifier: GPL-3.0-or-later
// "sellora-cli ampliar": adds validation data (B-LT) and a document
// time-stamp (B-LTA) to the signatures a PDF already holds, in a new copy.
#include <sys/stat.h>

#include <string>

#include "app/cli/cli.h"
#include "app/cli/texts.h"
#include "app/sign_defaults.h"
#include "app/sign_level.h"
#include "base/wipe.h"
#include "pdf/sign/output_file.h"

namespace {

// Extends already signed PDFs in two stages. RunAmpliar checks the whole command line, reads the
// time-stamp credentials and the document password once, and then calls ExtendOne for one input
// after another. ExtendOne fills an ExtendSettings, lets ExtendPdf write the copy and prints the
// outcome. A failed input does not stop the run; it only turns the exit status into kExitFailed.
CliOptions AmpliarOptions() {
  return {
      {"--nivel", "NIVEL", cli_text::kExtendLevelHelp},
      {"--tsa", "URL", cli_text::kExtendTsaHelp},
      {"--tsa-usuario", "USUARIO", cli_text::kTsaUserHelp},
      {"--tsa-contrasena-desde", "FICHERO", cli_text::kTsaPasswordHelp},
      {"--salida", "FICHERO", cli_text::kExtendOutputHelp},
      {"--contrasena-documento-desde", "FICHERO", cli_text::kDocumentPasswordHelp},
  };
}

bool ExtendOne(const std::string& input, const CliOptionValues& values, const TsaChoice& tsa,
               SignatureLevel level, const std::string& documentPassword, CliIo& io) {
  const auto salida = values.find("--salida");
  // With --salida the path given is the only candidate; RunAmpliar has already refused it for
  // several inputs, which would all be aimed at the same file.
  const std::vector<std::string> outputs =
      salida != values.end() ? std::vector<std::string>{salida->second} : ExtendedCandidatesFor(input);
  struct stat info {};
  ExtendSettings settings;
  settings.level = level;
  settings.tsa = tsa.settings;
  settings.documentPassword = documentPassword;
  // The copy's permissions derive from the input's own mode. If stat fails, 0644 is used and
  // nothing is reported at this point.
  settings.mode = stat(input.c_str(), &info) == 0 ? CopyPermissions(info.st_mode) : 0644;
  SignResult result;
  ExtendPdf(result, input, outputs, settings);
  // These are this input's own copies of the secrets, wiped before either return. The caller's
  // originals must survive, because the next input needs them.
  Wipe(settings.tsa.password);
  Wipe(settings.documentPassword);
  if (!result.isSigned) {
    std::fprintf(io.err, "%s: %s\n", input.c_str(), FailedStatusText(result).c_str());
    return false;
  }
  std::string line = cli_text::Extended(result.outputPath, std::to_string(result.size));
  if (!result.info.empty()) line += "  [" + result.info + "]";
  if (!result.warning.empty()) line += "  [" + result.warning + "]";
  std::fprintf(io.out, "%s\n", line.c_str());
  // Stdio buffers in blocks when the output is a pipe or a file, so without the flush finished
  // documents would show up late.
  std::fflush(io.out);
  return true;
}

}  // namespace

const CliOptions& AmpliarCommandOptions() {
  static const CliOptions options = AmpliarOptions();
  return options;
}

int RunAmpliar(const CliArgs& args, CliIo& io) {
  CliOptionValues values;
  std::vector<std::string> inputs;
  std::string problem;
  if (!ParseCliLine(args, AmpliarCommandOptions(), values, &inputs, problem)) return UsageError(io, problem);
  if (inputs.empty()) return UsageError(io, cli_text::kNoDocument);
  if (values.count("--salida") != 0 && inputs.size() != 1)
    return UsageError(io, cli_text::kOutputOnlyWithOne);
  const auto levelValue = values.find("--nivel");
  if (levelValue == values.end()) return UsageError(io, cli_text::kExtendNeedsLevel);
  SignatureLevel level;
  // The level has no value until the parser sets it, so the parse must stay on the left: || then
  // skips the comparisons when it fails.
  if (!ParseSignatureLevel(levelValue->second, level) ||
      (level != SignatureLevel::BLT && level != SignatureLevel::BLTA))
    return UsageError(io, cli_text::kExtendLevel);
  if (level == SignatureLevel::BLTA && values.count("--tsa") == 0)
    return UsageError(io, cli_text::kLevelNeedsTsa);
  // The time-stamp options as "firmar" checks them; the level is ours.
  CliOptionValues tsaValues = values;
  tsaValues.erase("--nivel");
  if (problem = TsaUsageProblem(tsaValues, io); !problem.empty()) return UsageError(io, problem);
  const auto passwordFrom = values.find("--contrasena-documento-desde");
  // Standard input can supply only one of the two secrets. The count test guards at(), which
  // throws for a missing key.
  if (passwordFrom != values.end() && passwordFrom->second == "-" &&
      values.count("--tsa-contrasena-desde") != 0 && values.at("--tsa-contrasena-desde") == "-")
    return UsageError(io, cli_text::kOneSecretFromStdin);
  TsaChoice tsa;
  std::string error;
  if (!ReadTsaChoice(tsaValues, io, tsa, error)) {
    std::fprintf(io.err, "%s\n", error.c_str());
    return kExitFailed;
  }
  // The password of protected documents: read once, never an argument, wiped.
  struct Password {
    std::string text;
    // The destructor covers the early return below as well as the normal end.
    ~Password() { Wipe(text); }
  } password;
  if (passwordFrom != values.end() &&
      !ReadSecretOption(values, "--contrasena-documento-desde", "", io, password.text, error)) {
    std::fprintf(io.err, "%s\n", error.c_str());
    return kExitFailed;
  }
  bool all = true;
  // ExtendOne stands to the left of && so that it runs even when an earlier input failed: if the
  // second of three fails, the third is still extended and the result is kExitFailed.
  for (const std::string& input : inputs)
    all = ExtendOne(input, values, tsa, level, password.text, io) && all;
  return all ? kExitSigned : kExitFailed;
}
