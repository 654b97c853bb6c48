// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <string_view>

#include "app/texts.h"
#include "lx/uri_list.h"

namespace {

// "scheme://" at the start: a letter, then letters, digits, + - . (RFC 3986,
// 3.1). A bare "scheme:" is not taken for a URI: "acta:2026.pdf" is a file name.
bool HasScheme(const std::string& text) {
  const size_t colon = text.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && (i == 0 || !other)) return false;
  }
  return true;
}

}  // namespace

WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& args) {
  WindowCommandLine line;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") return {WindowAction::Help, {}, {}, 0};
      if (arg == "--version") return {WindowAction::Version, {}, {}, 0};
      return {WindowAction::UsageError, {}, app_text::UnknownOption(arg), 0};
    }
    if (!line.document.empty()) {  // only the first document is opened
      ++line.ignoredDocuments;
      continue;
    }
    if (!HasScheme(arg)) {
      line.document = arg;
      continue;
    }
    line.document = Lx::FilePathFromUri(arg);
    if (line.document.empty()) {
      return {WindowAction::UsageError, {}, app_text::OnlyLocalFiles(arg), 0};
    }
  }
  return line;
}

std::string WindowHelpText(const std::string& sample) {
  return app_text::kHelpHead +
         (sample.empty() ? std::string(app_text::kHelpNoSample) : app_text::HelpSample(sample)) +
         app_text::kHelpTail;
}
