// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sign_level.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/sign_defaults.h"
#include "base/decimal.h"
#include "base/temp_files.h"
#include "base/wipe.h"
#include "pdf/sign/output_file.h"

namespace {

// Takes the permissions for the finished copy from the source document, passed through
// CopyPermissions. A source that cannot be examined gives 0644 instead of stopping the signing.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? CopyPermissions(info.st_mode) : 0644;
}

}  // namespace

SignResult SignPdfAtLevel(SignRequest request, const TsaSettings& tsa) {
  const SignatureLevel level = request.level;
  if (level != SignatureLevel::BB) {
    // Captures tsa by reference, which holds because SignPdf runs the callback before this
    // function returns.
    request.options.timestamp = [&tsa](const Bytes& signature, Bytes& token, std::string& text) {
      return TimeStampSignature(tsa, signature, token, text);
    };
  }
  if (level == SignatureLevel::BB || level == SignatureLevel::BT) return SignPdf(request);
  // The real output names are set aside before the request is pointed at the temporary copy. Only
  // ExtendPdf receives them, so the first step cannot claim one.
  const std::vector<std::string> outputCandidates = std::move(request.outputCandidates);
  const std::string signedCopy = TempPath(".pdf");
  request.outputCandidates = {signedCopy};
  const SignResult signedStep = SignPdf(request);
  if (!signedStep.isSigned) return signedStep;
  ExtendSettings settings;
  settings.level = level;
  settings.tsa = tsa;
  settings.refuseRevoked = true;
  // The mode comes from the source, not from the temporary copy that ExtendPdf reads.
  settings.mode = ModeOf(request.sourcePath);
  settings.documentPassword = request.documentPassword;
  SignResult result;
  ExtendPdf(result, signedCopy, outputCandidates, settings);
  unlink(signedCopy.c_str());
  // Runs before the result is examined, so the passwords held in settings are wiped on failure as
  // well as on success.
  Wipe(settings.documentPassword);
  Wipe(settings.tsa.password);
  if (!result.isSigned) return result;
  // The signature's notes first, then what the extension added.
  const std::string extension = result.info;
  result.info = signedStep.info + (signedStep.info.empty() ? "" : " ") + extension;
  if (!signedStep.warning.empty())
    result.warning = signedStep.warning + (result.warning.empty() ? "" : " " + result.warning);
  // The time-stamp reported is the one obtained while signing, not one from the extension.
  result.timestamp = signedStep.timestamp;
  return result;
}

std::vector<std::string> ExtendedCandidatesFor(const std::string& documentPath) {
  const std::string base = OutputBaseFor(documentPath);
  std::vector<std::string> names = {base + "_ampliado.pdf"};
  // Numbering starts at 2 because the plain name counts as the first, which makes 999 names in
  // total.
  for (int n = 2; n <= kLastOutputNumber; ++n) names.push_back(base + "_ampliado" + Decimal(n) + ".pdf");
  return names;
}
