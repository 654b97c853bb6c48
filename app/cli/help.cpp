// SPDX-License-Identifier: GPL-3.0-or-later
// The help of sellora-cli, made from the command and option tables, so an
// option added to a table is in the help (and in the manual page) at once.
#include <string>

#include "app/cli/cli.h"
#include "app/cli/texts.h"
#include "app/help_text.h"

const CliOptions& GeneralOptions() {
  static const CliOptions options = {
      {"--help, -h", "", cli_text::kHelpOptionHelp},
      {"--version", "", cli_text::kVersionOptionHelp},
  };
  return options;
}

const std::vector<HelpExit>& ProgramExits() {
  static const std::vector<HelpExit> exits = {
      {kExitSigned, cli_text::kExitProgramDone},
      {kExitFailed, cli_text::kExitProgramFailed},
      {kExitUsage, cli_text::kExitUsage},
  };
  return exits;
}

std::string ProgramHelpText() {
  std::string text = cli_text::kProgramHelpHead;
  for (const CliCommand& command : CliCommands()) {
    AppendHelpItem(text, command.name, command.summary.substr(0, command.summary.find('\n')));
  }
  text += cli_text::kOptionsHeading;
  for (const CliOption& option : GeneralOptions()) AppendHelpItem(text, HelpOptionLeft(option), option.help);
  text += cli_text::kCommandHelpHint;
  AppendHelpExits(text, cli_text::kExitHeading, ProgramExits());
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
  for (const CliOption& option : command.options) AppendHelpItem(text, HelpOptionLeft(option), option.help);
  AppendHelpItem(text, HelpOptionLeft(GeneralOptions()[0]), GeneralOptions()[0].help);
  if (!command.example.empty()) {
    text += cli_text::kExampleHeading;
    AppendIndented(text, command.example, "  ");
  }
  text += '\n';
  AppendHelpExits(text, cli_text::kExitHeading, command.exits);
  return text;
}
