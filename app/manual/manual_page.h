// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The manual pages, written from the programs' own tables into a template.
// The template is a man(7) page whose generated parts are lines of the form
//   .\" sellora-manual: PART
// each replaced by that part; every other line is kept as it is.
#include <map>
#include <string>
#include <string_view>

// `text` as troff input on one line: backslashes and hyphens escaped, a
// leading dot or quote made literal, line breaks turned into spaces.
std::string TroffText(std::string_view text);

// The template with its parts filled; false with the problem when a marker
// names a part not in `parts`, or a part is never used.
bool FillManualTemplate(std::string_view page, const std::map<std::string, std::string>& parts,
                        std::string& filled, std::string& problem);

// The parts of sellora-cli.1: SINOPSIS, ORDENES, OPCIONES, ESTADO.
std::map<std::string, std::string> CliManualParts();
// The parts of sellora.1: OPCIONES, ESTADO.
std::map<std::string, std::string> WindowManualParts();
