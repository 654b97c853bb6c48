// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sign_defaults.h"

#include <string>

#include "app/texts.h"
#include "base/decimal.h"
#include "base/files.h"

std::string OutputBaseFor(const std::string& documentPath) {
  std::string base = documentPath;
  const size_t dot = base.rfind('.');
  // A dot in a folder name is no extension: "/a.b/acta" stays whole, while "/a.b/acta.pdf" loses
  // ".pdf".
  if (dot != std::string::npos && base.find_first_of("/\\", dot) == std::string::npos) {
    base.erase(dot);
  }
  return base.empty() ? "documento" : base;
}

// base + suffix + ".pdf", then with 2 ... kLastOutputNumber after the suffix.
// A copy made from such a copy is numbered beside it (contrato_firmao2.pdf),
// not named contrato_firmao_firmao.pdf; the document itself is never a name.
std::vector<std::string> CopyNames(const std::string& documentPath, const std::string& suffix) {
  std::string base = OutputBaseFor(documentPath);
  const size_t mark = base.rfind(suffix);
  if (mark != std::string::npos && mark > 0 && base[mark - 1] != '/' && base[mark - 1] != '\\' &&
      base.find_first_not_of("0123456789", mark + suffix.size()) == std::string::npos) {
    base.erase(mark);
  }
  std::vector<std::string> names;
  for (int n = 1; n <= kLastOutputNumber; ++n) {
    std::string name = base + suffix + (n == 1 ? std::string() : Decimal(n)) + ".pdf";
    if (name != documentPath) names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> SignedCopyNames(const std::string& documentPath, const std::string& chosen) {
  if (!chosen.empty()) return {chosen};
  return CopyNames(documentPath, "_firmao");
}

std::vector<std::string> FilledCopyNames(const std::string& documentPath) {
  return CopyNames(documentPath, "_relleno");
}

std::string FirstFreeName(const std::vector<std::string>& names, const NameTakenFunction& isTaken) {
  for (const std::string& name : names) {
    if (!isTaken(name)) return name;
  }
  return {};
}

std::string FirstFreeName(const std::vector<std::string>& names) { return FirstFreeName(names, PathIsTaken); }

std::string NoFreeOutputNameMessage(const std::string& documentPath) {
  return app_text::NoFreeOutputName(SignedCopyNames(documentPath).back());
}

SignOptions DefaultSignOptions(const CertInfo& cert) {
  SignOptions options;
  options.name = cert.subjectName;
  options.statesLocation = false;
  options.reason = kDefaultSignReason;
  return options;
}

std::string SignedStatusText(const std::string& outputPath, const SignResult& result) {
  std::string text = app_text::Signed(outputPath, std::to_string(result.size));
  if (!result.warning.empty()) text += "  [" + result.warning + "]";
  if (!result.timestamp.empty()) text += "  [" + result.timestamp + "]";
  return text;
}

std::string FailedStatusText(const SignResult& result) {
  return result.error.empty() ? app_text::kSignFailed : result.error;
}

std::string SigningStatusText(const CertInfo& cert) { return app_text::Signing(cert.subjectName); }
