// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// JSON output for the command line's --json: a string value, quoted and
// escaped, made valid UTF-8 first (a PDF's text need not be).
#include <string>

// Stray bytes that are not UTF-8 become U+FFFD.
std::string ValidUtf8(const std::string& text);
// "\"...\"" with the escapes of RFC 8259; control characters as \u00XX.
std::string JsonString(const std::string& text);
