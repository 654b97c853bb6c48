// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/dnie_identify.h"

#include <algorithm>

#include "card/apdu.h"
#include "card/texts.h"
#include "crypto/hex.h"

// Each constant is kept as text and decoded once.
const Bytes& DnieAid1() {
  static const Bytes value = HexDecode("A0 00 00 00 77 01 00 70 0A 10 00 F1 00 00 01 00");
  return value;
}
const Bytes& DnieAid2() {
  static const Bytes value = HexDecode("E8 28 BD 08 0F D2 50 47 65 6E 65 72 69 63");
  return value;
}
const Bytes& DnieAid3() {
  static const Bytes value = HexDecode("A0 00 00 00 77 03 0C 60 00 00 00 FE 00 00 05 00");
  return value;
}
const Bytes& FileIdMaster() {
  static const Bytes value = HexDecode("3F 00");
  return value;
}
const Bytes& FileIdGen1CertDir() {
  static const Bytes value = HexDecode("50 15");
  return value;
}
const Bytes& AtrGen1Contact() {
  static const Bytes value = HexDecode("3B DD 18 00 81 31 FE 45 80 F9 A0 00 00 00 77 01 00 70 0A 90 00 8B");
  return value;
}
const Bytes& AtrGen2Contact() {
  static const Bytes value = HexDecode("3B DC 18 FF 81 91 FE 1F C3 80 73 C8 21 13 66 05 03 63 51 00 02 50");
  return value;
}
const Bytes& AtrGen2Contactless() {
  static const Bytes value = HexDecode("3B 80 80 01 01");
  return value;
}
const Bytes& AtrGen3ContactlessPrefix() {
  static const Bytes value = HexDecode("3B 8F 80 01 80 73 84 21 E0");
  return value;
}

std::string GenerationName(DnieGeneration generation) {
  switch (generation) {
    case DnieGeneration::Dnie1: return "DNIe 1.0 RENIEC";
    case DnieGeneration::Dnie2: return "DNIe 2.0 RENIEC";
    case DnieGeneration::Dnie3: return "DNIe 3.0 RENIEC";
    default: return card_text::kUnidentified;
  }
}

DnieGeneration IdentifyContactCard(CardChannel& channel, const Bytes& atr) {
  if (atr == AtrGen1Contact() && SelectByName(channel, DnieAid1(), {0x00})) {
    return DnieGeneration::Dnie1;
  }
  if (atr == AtrGen2Contact()) return DnieGeneration::Dnie2;
  if (SelectByName(channel, DnieAid3(), {0x0C, 0x00})) return DnieGeneration::Dnie3;
  if (SelectByName(channel, DnieAid1(), {0x00})) return DnieGeneration::Dnie1;
  if (SelectByName(channel, DnieAid2(), {0x04, 0x00})) return DnieGeneration::Dnie2;
  return DnieGeneration::Unidentified;
}

DnieGeneration IdentifyContactlessCard(CardChannel& channel, const Bytes& atr) {
  if (atr == AtrGen2Contactless()) return DnieGeneration::Dnie2;
  const Bytes& prefix = AtrGen3ContactlessPrefix();
  if (atr.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), atr.begin())) {
    return DnieGeneration::Dnie3;
  }
  if (SelectByName(channel, DnieAid3(), {0x0C})) return DnieGeneration::Dnie3;
  if (SelectByName(channel, DnieAid2(), {0x0C, 0x04})) return DnieGeneration::Dnie2;
  if (SelectByName(channel, DnieAid1(), {0x0C})) return DnieGeneration::Dnie1;
  return DnieGeneration::Unidentified;
}
