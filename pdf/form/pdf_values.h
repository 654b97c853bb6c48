// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small readings of PDF value text the form needs beyond the reader's own:
// the entries of a dictionary body, the items of an array, a name's text, a
// rectangle, one integer. Bounded by their input; nothing throws.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/sign/stamp.h"  // PageBox

// (key without the slash, value trimmed) of every top-level entry, in order.
std::vector<std::pair<std::string, std::string_view>> DictEntries(std::string_view body);
// The items of an array value "[...]", each trimmed; empty for anything else.
std::vector<std::string_view> ArrayItems(std::string_view value);
// "/Name" without its slash (#xx escapes kept); empty for anything else.
std::string_view NameText(std::string_view value);
// "[x0 y0 x1 y1]" normalised; all zero when it is no such array.
PageBox ReadRect(std::string_view value);
// Exactly one integer (a real with a zero fraction is not one).
bool ReadInteger(std::string_view value, int64_t& number);
