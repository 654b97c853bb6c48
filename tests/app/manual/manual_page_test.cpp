// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages are written from the help tables: the template is filled
// exactly, troff sees the text as text, and every table a page is made from
// is complete.
#include "app/manual/manual_page.h"

#include <gtest/gtest.h>

#include "app/cli/cli.h"
#include "app/command_line.h"

namespace {

TEST(ManualPage, TroffTextIsTakenLiterally) {
  const struct {
    const char* text;
    const char* troff;
  } cases[] = {
      {"--p12 FICHERO", "\\-\\-p12 FICHERO"}, {"C:\\ruta", "C:\\eruta"},
      {".pfx o .p12", "\\&.pfx o .p12"},      {"'texto'", "\\&'texto'"},
      {"dos\nlíneas", "dos líneas"},          {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TroffText(c.text), c.troff) << c.text;
}

TEST(ManualPage, TheTemplateIsFilledPartByPart) {
  std::string filled, problem;
  const std::string page = ".TH X 1\n.\\\" sellora-manual: A\n.SH B\n.\\\" sellora-manual: B\ntexto\n";
  ASSERT_TRUE(FillManualTemplate(page, {{"A", ".TP\nuno\n"}, {"B", "dos\n"}}, filled, problem)) << problem;
  EXPECT_EQ(filled, ".TH X 1\n.TP\nuno\n.SH B\ndos\ntexto\n");
  // A marker without its part, and a part without its marker, are build errors.
  EXPECT_FALSE(FillManualTemplate(page, {{"A", ""}}, filled, problem));
  EXPECT_NE(problem.find("B"), std::string::npos);
  EXPECT_FALSE(FillManualTemplate(page, {{"A", ""}, {"B", ""}, {"C", ""}}, filled, problem));
  EXPECT_NE(problem.find("C"), std::string::npos);
}

// What --help prints and the page describes comes from these tables; a
// command or option added without its texts would give an empty page entry.
TEST(ManualPage, EveryCommandHasItsOptionsExitStatusesAndExample) {
  const std::map<std::string, std::string> parts = CliManualParts();
  const std::string& commands = parts.at("ORDENES");
  for (const CliCommand& command : CliCommands()) {
    EXPECT_FALSE(command.summary.empty()) << command.name;
    EXPECT_FALSE(command.example.empty()) << command.name;
    ASSERT_GE(command.exits.size(), 2u) << command.name << " lists no exit statuses";
    EXPECT_EQ(command.exits.front().status, kExitSigned) << command.name;
    EXPECT_EQ(command.exits.back().status, kExitUsage) << command.name;
    EXPECT_NE(commands.find(".SS " + TroffText(command.name) + "\n"), std::string::npos) << command.name;
    EXPECT_NE(parts.at("SINOPSIS").find(TroffText("sellora-cli " + std::string(command.name))),
              std::string::npos)
        << command.name;
    for (const CliOption& option : command.options) {
      EXPECT_FALSE(option.help.empty()) << command.name << " " << option.name;
      EXPECT_NE(commands.find(".B " + TroffText(option.name)), std::string::npos) << option.name;
    }
    for (const HelpExit& exit : command.exits) {
      EXPECT_NE(commands.find(TroffText(exit.meaning)), std::string::npos) << exit.meaning;
    }
  }
  // The per-command statuses are the help's too.
  for (const CliCommand& command : CliCommands()) {
    const std::string help = CommandHelpText(command);
    for (const HelpExit& exit : command.exits) {
      EXPECT_NE(
          help.find("  " + std::to_string(exit.status) + "  " + std::string(exit.meaning).substr(0, 20)),
          std::string::npos)
          << command.name << "\n"
          << help;
    }
  }
}

TEST(ManualPage, TheWindowPageListsItsArgumentsAndStatuses) {
  const std::map<std::string, std::string> parts = WindowManualParts();
  const std::string help = WindowHelpText("");
  for (const HelpOption& option : WindowArguments()) {
    EXPECT_NE(parts.at("OPCIONES").find(".B " + TroffText(option.name)), std::string::npos) << option.name;
    EXPECT_NE(help.find(option.name), std::string::npos) << option.name;
  }
  for (const HelpExit& exit : WindowExits()) {
    EXPECT_NE(parts.at("ESTADO").find(TroffText(exit.meaning)), std::string::npos) << exit.meaning;
  }
}

}  // namespace
