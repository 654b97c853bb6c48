// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Contact or contactless, told from a reader's name; no PC/SC needed.
#include <string>
#include <vector>

enum class ReaderKind { Unknown = 0, Contactless = 1, Contact = 2 };

// By keywords in the lower-cased name; the contactless words are searched
// first because "contactless" contains "contact".
ReaderKind ClassifyReader(const std::string& readerName);
// First contact reader, else first unknown, else first contactless; -1 when
// the list is empty.
int PickDefaultReader(const std::vector<std::string>& readerNames);
