// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tables that both programs print as --help and that the build turns
// into their manual pages, so the two can never tell different stories; and
// the layout of the help on a terminal.
#include <string>
#include <string_view>
#include <vector>

// One option as a parser knows it and the help shows it.
struct HelpOption {
  std::string_view name;   // "--sello"
  std::string_view value;  // the value's placeholder, "MODO"; empty for a switch
  std::string_view help;   // what it does; '\n' starts another help line
};

// One exit status of a program or command.
struct HelpExit {
  int status;
  std::string_view meaning;  // "todas las entradas quedaron firmadas"
};

// One key of a machine-readable output (JSON).
struct HelpKey {
  std::string_view key;      // "todas_validas"
  std::string_view meaning;  // "todas las firmas son válidas"
};

// "  --name VALUE" padded to the help column, then `help` wrapped to the
// terminal's 80 columns (on a line of its own when the left part is long).
void AppendHelpItem(std::string& text, std::string_view left, std::string_view help);
// "--name VALUE", or "--name" for a switch.
std::string HelpOptionLeft(const HelpOption& option);
// `heading`, then one line per status: "  0  meaning".
void AppendHelpExits(std::string& text, std::string_view heading, const std::vector<HelpExit>& exits);
// Each line of `lines` after `indent`.
void AppendIndented(std::string& text, std::string_view lines, std::string_view indent);

// "sellora 0.1.0" and the licence, as --version of both programs prints them.
std::string VersionText(std::string_view program);
