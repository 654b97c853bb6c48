// SPDX-License-Identifier: GPL-3.0-or-later
// sellora-cli: signs PDF documents from the command line.
#include <clocale>
#include <cstring>
#include <string>

#include "app/cli/cli.h"
#include "app/cli/texts.h"

namespace {

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// "--help" anywhere among a command's options asks for its help.
bool AsksForHelp(const CliArgs& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (IsHelp(arg)) return true;
  }
  return false;
}

int UnknownCommand(CliIo& io, const std::string& typed) {
  std::vector<std::string_view> names;
  for (const CliCommand& command : CliCommands()) names.push_back(command.name);
  const std::string nearest = NearestName(typed, names);
  return UsageError(
      io, nearest.empty() ? cli_text::UnknownCommand(typed) : cli_text::UnknownCommandNear(typed, nearest));
}

}  // namespace

int main(int argc, char** argv) {
  // Like the window (GTK does the same): numbers in PDF and CMS text must not
  // depend on it, and running under the user's locale proves they do not.
  std::setlocale(LC_ALL, "");
  CliIo io;
  if (argc < 2) return UsageError(io, cli_text::kNoCommand);
  const std::string first = argv[1];
  if (IsHelp(first)) {
    std::fputs(ProgramHelpText().c_str(), io.out);
    return kExitSigned;
  }
  if (first == "--version") {
    std::fputs(VersionText("sellora-cli").c_str(), io.out);
    return kExitSigned;
  }
  const CliArgs args(argv + 2, argv + argc);
  for (const CliCommand& command : CliCommands()) {
    if (command.name != first) continue;
    if (AsksForHelp(args)) {
      std::fputs(CommandHelpText(command).c_str(), io.out);
      return kExitSigned;
    }
    return command.run(args, io);
  }
  if (first.size() > 1 && first[0] == '-') return UsageError(io, cli_text::NoCommandBefore(first));
  return UnknownCommand(io, first);
}
