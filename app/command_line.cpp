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
      // Help, version and errors return at once, dropping any document gathered before: "a.pdf
      // --help" yields Help with no document.
      if (arg == "--help" || arg == "-h") return {WindowAction::Help, {}, {}, {}};
      if (arg == "--version") return {WindowAction::Version, {}, {}, {}};
      return {WindowAction::UsageError, {}, app_text::UnknownOption(arg), {}};
    }
    if (arg.empty()) continue;  // names nothing
    // A plain path is kept as typed; a URI must be turned into a path, and an empty result is
    // reported rather than opened.
    const std::string path = HasScheme(arg) ? Lx::FilePathFromUri(arg) : arg;
    if (path.empty()) return {WindowAction::UsageError, {}, app_text::OnlyLocalFiles(arg), {}};
    if (line.document.empty())
      line.document = path;
    else
      line.moreDocuments.push_back(path);
  }
  return line;
}

const std::vector<HelpOption>& WindowArguments() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<HelpOption> arguments = {
      {app_text::kDocumentArgument, "", app_text::kDocumentArgumentHelp},
      {"--help, -h", "", app_text::kHelpOptionHelp},
      {"--version", "", app_text::kVersionOptionHelp},
  };
  return arguments;
}

const std::vector<HelpExit>& WindowExits() {
  static const std::vector<HelpExit> exits = {
      {0, app_text::kExitClosed},
      {1, app_text::kExitNoWindow},
      {2, app_text::kExitUsage},
  };
  return exits;
}

std::string WindowHelpText(const std::string& sample) {
  std::string text = app_text::kHelpHead;
  // The list comes from WindowArguments, so an entry added there shows up here without another
  // edit.
  for (const HelpOption& argument : WindowArguments()) {
    AppendHelpItem(text, HelpOptionLeft(argument), argument.help);
  }
  text += sample.empty() ? std::string(app_text::kHelpNoSample) : app_text::HelpSample(sample);
  text += app_text::kHelpTail;
  AppendHelpExits(text, app_text::kExitHeading, WindowExits());
  return text;
}
