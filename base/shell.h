// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Words for the system shell.
#include <string>

// The text as one single-quoted word for the system shell; every ' becomes '\''.
std::string ShellQuote(const std::string& text);
