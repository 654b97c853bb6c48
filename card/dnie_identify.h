// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three DNIe generations: their constants and identification from the
// ATR and by probing for their applications with SELECT.
#include <string>

#include "base/bytes.h"
#include "card/card_channel.h"

enum class DnieGeneration { Dnie1 = 0, Dnie2 = 1, Dnie3 = 2, Unidentified = 3 };

// "DNIe 1.0 RENIEC", ..., "Tarjeta no identificada".
std::string GenerationName(DnieGeneration generation);

// Application identifiers (ISO/IEC 7816-4 clause 8.2.1.2).
const Bytes& DnieAid1();  // generation 1
const Bytes& DnieAid2();  // shared by generations 2 and 3
const Bytes& DnieAid3();  // generation 3
// File identifiers.
const Bytes& FileIdMaster();       // 3F 00
const Bytes& FileIdGen1CertDir();  // 50 15

// Known ATRs (ISO/IEC 7816-3 clause 8).
const Bytes& AtrGen1Contact();
const Bytes& AtrGen2Contact();
const Bytes& AtrGen2Contactless();
const Bytes& AtrGen3ContactlessPrefix();

// Identification sends only SELECT commands; the first match wins.
DnieGeneration IdentifyContactCard(CardChannel& channel, const Bytes& atr);
DnieGeneration IdentifyContactlessCard(CardChannel& channel, const Bytes& atr);
