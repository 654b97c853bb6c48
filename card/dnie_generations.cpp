// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/dnie_generations.h"

#include "card/texts.h"
#include "crypto/hex.h"

namespace {

constexpr uint8_t kByFileId = kSelectByFileId;
constexpr uint8_t kChildEf = kSelectChildEf;
constexpr uint8_t kByName = kSelectByDfName;

using Form = SelectStep::Form;

// Application identifiers (ISO/IEC 7816-4 clause 8.2.1.2) and file
// identifiers, kept as text like the ATRs below.
const Bytes& Aid1() {
  static const Bytes value = HexDecode("A0 00 00 00 77 01 00 70 0A 10 00 F1 00 00 01 00");
  return value;
}
const Bytes& Aid2() {  // generations 2 and 3
  static const Bytes value = HexDecode("E8 28 BD 08 0F D2 50 47 65 6E 65 72 69 63");
  return value;
}
const Bytes& Aid3() {
  static const Bytes value = HexDecode("A0 00 00 00 77 03 0C 60 00 00 00 FE 00 00 05 00");
  return value;
}
const Bytes& MasterFile() {
  static const Bytes value = HexDecode("3F 00");
  return value;
}
const Bytes& Gen1CertDir() {
  static const Bytes value = HexDecode("50 15");
  return value;
}

DnieProfile Generation1() {
  DnieProfile row;
  row.generation = DnieGeneration::Dnie1;
  row.name = "DNIe 1.0 RENIEC";
  row.contactAtr = HexDecode("3B DD 18 00 81 31 FE 45 80 F9 A0 00 00 00 77 01 00 70 0A 90 00 8B");
  row.contactAtrNeedsProbe = true;
  row.contactProbe = {Aid1(), {0x00}};
  row.contactlessProbe = {Aid1(), {0x0C}};
  row.contactPath = {{Form::List, kByName, Aid1(), {0x00}},
                     {Form::List, kByFileId, MasterFile(), {0x00, 0x04}},
                     {Form::List, kByFileId, Gen1CertDir(), {0x00, 0x04}}};
  row.contactlessPath = {{Form::List, kByName, Aid1(), {0x0C}},
                         {Form::List, kChildEf, MasterFile(), {0x0C, 0x04}},
                         {Form::List, kChildEf, Gen1CertDir(), {0x0C, 0x04}}};
  row.files = {{card_text::kRoleSignature, {0x34, 0x02}},
               {card_text::kRoleAuthentication, {0x34, 0x01}},
               {card_text::kRoleEncryption, {0x34, 0x03}}};
  row.contactRead = {kByFileId, {0x00, 0x04}, false};
  row.signingPath = {{Form::List, kByFileId, MasterFile(), {0x00, 0x04}},
                     {Form::List, kByFileId, Gen1CertDir(), {0x00, 0x04}}};
  row.pinBlockLength = 8;
  row.pinReference = 0x04;
  row.keyReferences = {0x02};
  row.msePrefix = {0x80, 0x01, 0x11, 0x83, 0x01};
  row.inputs = {SignInput::DigestInfo, SignInput::BareDigest};
  row.contactlessFileP2s = {0x0C, 0x04};
  return row;
}

DnieProfile Generation2() {
  DnieProfile row;
  row.generation = DnieGeneration::Dnie2;
  row.name = "DNIe 2.0 RENIEC";
  row.contactAtr = HexDecode("3B DC 18 FF 81 91 FE 1F C3 80 73 C8 21 13 66 05 03 63 51 00 02 50");
  row.contactlessAtr = HexDecode("3B 80 80 01 01");
  row.contactProbe = {Aid2(), {0x04, 0x00}};
  row.contactlessProbe = {Aid2(), {0x0C, 0x04}};
  row.contactPath = {{Form::List, kByName, Aid2(), {0x04, 0x00, 0x0C}}};
  row.contactlessPath = {{Form::List, kByName, Aid2(), {0x04}}};
  row.files = {{card_text::kRoleSignature, {0x00, 0x1D}},
               {card_text::kRoleAuthentication, {0x00, 0x1C}},
               {card_text::kRoleEncryption, {0x00, 0x1B}}};
  row.contactRead = {kChildEf, {0x04, 0x00, 0x0C}, true};
  row.signingPath = {{Form::List, kByName, Aid2(), {0x04, 0x00, 0x0C}}};
  row.pinReference = 0x81;
  row.keyReferences = {0x81, 0x82};
  row.msePrefix = {0x80, 0x01, 0x8A, 0x84, 0x01};
  row.inputs = {SignInput::DigestInfo, SignInput::BareDigest};
  row.contactlessFileP2s = {0x0C, 0x04};
  return row;
}

DnieProfile Generation3() {
  DnieProfile row;
  row.generation = DnieGeneration::Dnie3;
  row.name = "DNIe 3.0 RENIEC";
  row.contactlessAtr = HexDecode("3B 8F 80 01 80 73 84 21 E0");
  row.contactlessAtrIsPrefix = true;
  row.contactProbe = {Aid3(), {0x0C, 0x00}};
  row.contactlessProbe = {Aid3(), {0x0C}};
  row.contactPath = {{Form::OnceThenList, kByName, Aid3(), {0x0C}},
                     {Form::OnceThenList, kByName, Aid2(), {0x04}}};
  row.contactlessPath = {{Form::List, kByName, Aid3(), {0x0C}}, {Form::List, kByName, Aid2(), {0x04}}};
  // The signature certificate is looked for in CE 82 first, then in 00 1D.
  row.files = {{card_text::kRoleSignature, {0xCE, 0x82}},
               {card_text::kRoleAuthentication, {0x00, 0x1C}},
               {card_text::kRoleEncryption, {0x00, 0x1B}},
               {card_text::kRoleSignature, {0x00, 0x1D}}};
  row.contactRead = {kChildEf, {0x0C, 0x04, 0x00}, false};
  row.signingPath = {{Form::List, kByName, Aid3(), {0x0C, 0x00}},
                     {Form::List, kByName, Aid2(), {0x04, 0x00, 0x0C}}};
  row.pinBlockLength = 12;
  row.pinReference = 0x03;
  row.keyReferences = {0x82, 0x81, 0x83};
  row.msePrefix = {0x84, 0x01};
  row.mseSuffix = {0x80, 0x01, 0x42};
  row.inputs = {SignInput::BareDigest, SignInput::DigestInfo};
  row.contactlessFileP2s = {0x0C, 0x04};
  return row;
}

}  // namespace

const std::vector<DnieProfile>& DnieProfiles() {
  static const std::vector<DnieProfile> profiles = {Generation1(), Generation2(), Generation3()};
  return profiles;
}

const DnieProfile* FindDnieProfile(DnieGeneration generation) {
  for (const DnieProfile& profile : DnieProfiles()) {
    if (profile.generation == generation) return &profile;
  }
  return nullptr;
}

const std::vector<DnieGeneration>& DnieProbeOrder(ReaderKind kind) {
  static const std::vector<DnieGeneration> contact = {DnieGeneration::Dnie3, DnieGeneration::Dnie1,
                                                      DnieGeneration::Dnie2};
  static const std::vector<DnieGeneration> contactless = {DnieGeneration::Dnie3, DnieGeneration::Dnie2,
                                                          DnieGeneration::Dnie1};
  return kind == ReaderKind::Contactless ? contactless : contact;
}

std::string GenerationName(DnieGeneration generation) {
  const DnieProfile* profile = FindDnieProfile(generation);
  return profile != nullptr ? profile->name : card_text::kUnidentified;
}
