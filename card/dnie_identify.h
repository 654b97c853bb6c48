// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recognising the DNIe generation from the ATR and by probing for its
// applications with SELECT, and running the SELECT paths of a generation's
// row (card/dnie_generations.h).
#include <vector>

#include "base/bytes.h"
#include "card/card_channel.h"
#include "card/dnie_generations.h"
#include "card/reader_kind.h"

// Identification sends only SELECT commands; the first match wins. Unknown
// reader kinds are treated as contact readers.
DnieGeneration IdentifyDnie(CardChannel& channel, ReaderKind kind, const Bytes& atr);

// One step of a path; true when it ended with 9000.
bool RunSelectStep(CardChannel& channel, const SelectStep& step);
