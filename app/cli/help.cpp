// SPDX-License-Identifier: GPL-3.0-or-later
// The help of sellora-cli, made from the command and option tables, so an
// option added to a table is in the help at once.
#include <algorithm>
#include <string>

#include "app/cli/cli.h"
#include "app/cli/texts.h"

namespace {

constexpr size_t kHelpColumn = 29;  // where the help of each option starts
constexpr size_t kLineWidth = 80;

constexpr const char* kExitStatuses = cli_text::kExitStatuses;

void AppendIndented(std::string& text, std::string_view lines, std::string_view indent) {
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    text += indent;
    text += lines.substr(0, end);
    text += '\n';
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
  }
}

size_t Width(std::string_view text) {  // in characters: UTF-8 continuation bytes do not count
  size_t width = 0;
  for (unsigned char c : text) width += (c & 0xC0) != 0x80 ? 1 : 0;
  return width;
}

// The words of `text` in lines of at most `width` characters ('\n' forces a break).
std::vector<std::string> Wrap(std::string_view text, size_t width) {
  std::vector<std::string> lines(1);
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find_first_of(" \n", start), text.size());
    const std::string_view word = text.substr(start, end - start);
    std::string& line = lines.back();
    if (!line.empty() && Width(line) + 1 + Width(word) > width) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    if (end < text.size() && text[end] == '\n') lines.emplace_back();
    start = end + 1;
  }
  return lines;
}

// "  --name VALUE" padded to the help column, then the help wrapped to the
// line width (on a line of its own when the name is too long).
void AppendOption(std::string& text, const std::string& left, std::string_view help) {
  std::string line = "  " + left;
  if (line.size() + 1 < kHelpColumn) {
    line += std::string(kHelpColumn - line.size(), ' ');
  } else {
    line += "\n" + std::string(kHelpColumn, ' ');
  }
  const std::vector<std::string> lines = Wrap(help, kLineWidth - kHelpColumn);
  for (size_t i = 0; i < lines.size(); ++i) {
    text += i == 0 ? line : std::string(kHelpColumn, ' ');
    text += lines[i] + "\n";
  }
}

}  // namespace

std::string ProgramHelpText() {
  std::string text = cli_text::kProgramHelpHead;
  for (const CliCommand& command : CliCommands()) {
    AppendOption(text, std::string(command.name), command.summary.substr(0, command.summary.find('\n')));
  }
  text += cli_text::kOptionsHeading;
  AppendOption(text, "--help, -h", cli_text::kHelpOptionHelp);
  AppendOption(text, "--version", cli_text::kVersionOptionHelp);
  text += cli_text::kCommandHelpHint;
  text += kExitStatuses;
  return text;
}

std::string CommandHelpText(const CliCommand& command) {
  std::string text = cli_text::kUsagePrefix;
  AppendIndented(text, command.synopsis, "");
  // Further usage lines line up under the first.
  for (size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size();
       at = text.find('\n', at + 1)) {
    text.insert(at + 1, "     ");
  }
  text += '\n';
  // The summary as a sentence: capital letter (ASCII: every summary starts with one) and a full stop.
  std::string summary(command.summary);
  if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z')
    summary[0] = static_cast<char>(summary[0] - 'a' + 'A');
  AppendIndented(text, summary + ".", "");
  text += cli_text::kOptionsHeading;
  for (const CliOption& option : command.options) {
    AppendOption(text, std::string(option.name) + " " + std::string(option.value), option.help);
  }
  AppendOption(text, "--help, -h", cli_text::kHelpOptionHelp);
  if (!command.example.empty()) {
    text += cli_text::kExampleHeading;
    AppendIndented(text, command.example, "  ");
  }
  text += '\n';
  text += kExitStatuses;
  return text;
}
