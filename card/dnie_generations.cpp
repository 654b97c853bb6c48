// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/dnie_generations.h"

#include "card/texts.h"
#include "crypto/hex.h"

namespace {

constexpr uint8_t kByFileId = kSelectByFileId;
constexpr uint8_t kChildEf = kSelectChildEf;
constexpr uint8_t kByName = kSelectByDfName;

using Form = SelectStep::Form;

std::vector<DnieProfile> MakeProfiles() {
  // Application identifiers (ISO/IEC 7816-4 clause 8.2.1.2), file
  // identifiers and ATRs (ISO/IEC 7816-3 clause 8), kept as text.
  const Bytes kAid1 = HexDecode("A0 00 00 00 77 01 00 70 0A 10 00 F1 00 00 01 00");
  const Bytes kAid2 = HexDecode("E8 28 BD 08 0F D2 50 47 65 6E 65 72 69 63");  // generations 2 and 3
  const Bytes kAid3 = HexDecode("A0 00 00 00 77 03 0C 60 00 00 00 FE 00 00 05 00");
  const Bytes kMasterFile = HexDecode("3F 00");
  const Bytes kGen1CertDir = HexDecode("50 15");

  DnieProfile gen1;
  gen1.generation = DnieGeneration::Dnie1;
  gen1.name = "DNIe 1.0 RENIEC";
  gen1.contactAtr = HexDecode("3B DD 18 00 81 31 FE 45 80 F9 A0 00 00 00 77 01 00 70 0A 90 00 8B");
  gen1.contactAtrNeedsProbe = true;
  gen1.contactProbe = {kAid1, {0x00}};
  gen1.contactlessProbe = {kAid1, {0x0C}};
  gen1.contactPath = {{Form::List, kByName, kAid1, {0x00}},
                      {Form::List, kByFileId, kMasterFile, {0x00, 0x04}},
                      {Form::List, kByFileId, kGen1CertDir, {0x00, 0x04}}};
  gen1.contactlessPath = {{Form::List, kByName, kAid1, {0x0C}},
                          {Form::List, kChildEf, kMasterFile, {0x0C, 0x04}},
                          {Form::List, kChildEf, kGen1CertDir, {0x0C, 0x04}}};
  gen1.files = {{card_text::kRoleSignature, {0x34, 0x02}},
                {card_text::kRoleAuthentication, {0x34, 0x01}},
                {card_text::kRoleEncryption, {0x34, 0x03}}};
  gen1.contactRead = {kByFileId, {0x00, 0x04}, false};
  gen1.signingPath = {{Form::List, kByFileId, kMasterFile, {0x00, 0x04}},
                      {Form::List, kByFileId, kGen1CertDir, {0x00, 0x04}}};
  gen1.pinBlockLength = 8;
  gen1.pinReference = 0x04;
  gen1.keyReferences = {0x02};
  gen1.msePrefix = {0x80, 0x01, 0x11, 0x83, 0x01};
  gen1.inputs = {SignInput::DigestInfo, SignInput::BareDigest};

  DnieProfile gen2;
  gen2.generation = DnieGeneration::Dnie2;
  gen2.name = "DNIe 2.0 RENIEC";
  gen2.contactAtr = HexDecode("3B DC 18 FF 81 91 FE 1F C3 80 73 C8 21 13 66 05 03 63 51 00 02 50");
  gen2.contactlessAtr = HexDecode("3B 80 80 01 01");
  gen2.contactProbe = {kAid2, {0x04, 0x00}};
  gen2.contactlessProbe = {kAid2, {0x0C, 0x04}};
  gen2.contactPath = {{Form::List, kByName, kAid2, {0x04, 0x00, 0x0C}}};
  gen2.contactlessPath = {{Form::List, kByName, kAid2, {0x04}}};
  gen2.files = {{card_text::kRoleSignature, {0x00, 0x1D}},
                {card_text::kRoleAuthentication, {0x00, 0x1C}},
                {card_text::kRoleEncryption, {0x00, 0x1B}}};
  gen2.contactRead = {kChildEf, {0x04, 0x00, 0x0C}, true};
  gen2.signingPath = {{Form::List, kByName, kAid2, {0x04, 0x00, 0x0C}}};
  gen2.pinReference = 0x81;
  gen2.keyReferences = {0x81, 0x82};
  gen2.msePrefix = {0x80, 0x01, 0x8A, 0x84, 0x01};
  gen2.inputs = {SignInput::DigestInfo, SignInput::BareDigest};

  DnieProfile gen3;
  gen3.generation = DnieGeneration::Dnie3;
  gen3.name = "DNIe 3.0 RENIEC";
  gen3.contactlessAtr = HexDecode("3B 8F 80 01 80 73 84 21 E0");
  gen3.contactlessAtrIsPrefix = true;
  gen3.contactProbe = {kAid3, {0x0C, 0x00}};
  gen3.contactlessProbe = {kAid3, {0x0C}};
  gen3.contactPath = {{Form::OnceThenList, kByName, kAid3, {0x0C}},
                      {Form::OnceThenList, kByName, kAid2, {0x04}}};
  gen3.contactlessPath = {{Form::List, kByName, kAid3, {0x0C}}, {Form::List, kByName, kAid2, {0x04}}};
  // The signature certificate is looked for in CE 82 first, then in 00 1D.
  gen3.files = {{card_text::kRoleSignature, {0xCE, 0x82}},
                {card_text::kRoleAuthentication, {0x00, 0x1C}},
                {card_text::kRoleEncryption, {0x00, 0x1B}},
                {card_text::kRoleSignature, {0x00, 0x1D}}};
  gen3.contactRead = {kChildEf, {0x0C, 0x04, 0x00}, false};
  gen3.signingPath = {{Form::List, kByName, kAid3, {0x0C, 0x00}},
                      {Form::List, kByName, kAid2, {0x04, 0x00, 0x0C}}};
  gen3.pinBlockLength = 12;
  gen3.pinReference = 0x03;
  gen3.keyReferences = {0x82, 0x81, 0x83};
  gen3.msePrefix = {0x84, 0x01};
  gen3.mseSuffix = {0x80, 0x01, 0x42};
  gen3.inputs = {SignInput::BareDigest, SignInput::DigestInfo};

  std::vector<DnieProfile> profiles = {gen1, gen2, gen3};
  for (DnieProfile& profile : profiles) profile.contactlessFileP2s = {0x0C, 0x04};
  return profiles;
}

}  // namespace

const std::vector<DnieProfile>& DnieProfiles() {
  static const std::vector<DnieProfile> profiles = MakeProfiles();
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
