// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window program's command line: "sellora [DOCUMENTO.pdf]", "--help",
// "--version". The document may come as a file:// URI, which is how file
// managers hand it over through the desktop entry (Exec=sellora %U).
#include <cstdint>
#include <string>
#include <vector>

#include "app/help_text.h"

enum class WindowAction { Open, Help, Version, UsageError };

struct WindowCommandLine {
  WindowAction action = WindowAction::Open;
  std::string document;  // Open: the path to open, empty for the start-up guide
  std::string message;   // UsageError: what is wrong, in Spanish
  // Open: further documents given, in order; one is opened only when those
  // before it cannot be.
  std::vector<std::string> moreDocuments;
};

// `args` are the arguments after the program name. One document is shown:
// the first, else the next that opens; the rest are counted. "--" ends the
// options. A URI that names no local file ("https://...",
// "file://servidor/...") is a usage error.
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& args);

// What "sellora --help" and the manual page list: the document argument and
// the options, and the exit statuses.
const std::vector<HelpOption>& WindowArguments();
const std::vector<HelpExit>& WindowExits();

// The text of "sellora --help"; `sample` is the start-up guide's path (empty
// when there is none).
std::string WindowHelpText(const std::string& sample);
