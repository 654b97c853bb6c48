// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How each DNIe generation is spoken to, one row per generation: how it is
// recognised, where its certificates lie, how its PIN is formatted and
// which keys sign. The card code reads these rows and never branches on a
// generation; a generation without a row is refused, never guessed.
// Supporting a new generation is a new row here (and its ATR or
// application in the emulated card of the tests).
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "card/apdu.h"  // P2List
#include "card/pin_rule.h"
#include "card/reader_kind.h"

enum class DnieGeneration { Dnie1 = 0, Dnie2 = 1, Dnie3 = 2, Unidentified = 3 };

// One SELECT of a path (ISO/IEC 7816-4 clause 11.2.2).
struct SelectStep {
  enum class Form {
    List,          // for each P2: without Le, then with Le 00
    OnceThenList,  // one SELECT by name with Le 00 first, then List
  };
  Form form = Form::List;
  uint8_t p1 = 0;  // 00 file identifier, 02 child EF, 04 DF name
  Bytes id;        // the file identifier or application name
  P2List p2s;
};

// An application probed with SELECT by name to recognise the card.
struct ProbeStep {
  Bytes aid;
  P2List p2s;
};

struct CertificateFile {
  const char* role;  // card_text::kRole*
  Bytes fileId;
};

// How a contact reader reads the certificate files: SELECT with `p1` over
// `p2s`, then the READ BINARY form named first, and the other after a fresh
// SELECT when the first gave no certificate.
struct ContactReadMethod {
  uint8_t p1 = 0;
  P2List p2s;
  bool oddReadFirst = false;
};

enum class SignInput { DigestInfo, BareDigest };

struct DnieProfile {
  DnieGeneration generation = DnieGeneration::Unidentified;
  const char* name = "";

  // Recognition. An exact contact ATR (confirmed by `contactProbe` when
  // `contactAtrNeedsProbe`), an exact contactless ATR or its prefix; else
  // the probes, in the orders of DnieProbeOrder.
  Bytes contactAtr;
  bool contactAtrNeedsProbe = false;
  Bytes contactlessAtr;
  bool contactlessAtrIsPrefix = false;
  ProbeStep contactProbe;
  ProbeStep contactlessProbe;

  // Reading the certificates without a PIN: every step of the path must
  // succeed, then each file is read in this order.
  std::vector<SelectStep> contactPath;
  std::vector<SelectStep> contactlessPath;
  std::vector<CertificateFile> files;
  ContactReadMethod contactRead;
  // Contactless readers use one SELECT of the EF and plain READ BINARY.
  P2List contactlessFileP2s;

  // Signing: every step runs, the last one must succeed.
  std::vector<SelectStep> signingPath;
  PinRule pin = kDniePinRule;
  size_t pinBlockLength = 0;  // the PIN padded with FF to this length; 0: unpadded
  uint8_t pinReference = 0;   // VERIFY P2
  std::vector<uint8_t> keyReferences;
  // MSE SET control reference template: prefix, key reference, suffix.
  Bytes msePrefix;
  Bytes mseSuffix;
  std::vector<SignInput> inputs;  // tried in this order
};

// Every generation known, in the order of their numbers.
const std::vector<DnieProfile>& DnieProfiles();
// The row of `generation`; null for a generation without one.
const DnieProfile* FindDnieProfile(DnieGeneration generation);
// The order in which applications are probed when no ATR is known.
const std::vector<DnieGeneration>& DnieProbeOrder(ReaderKind kind);

// "DNIe 1.0 RENIEC", ..., "Tarjeta no identificada".
std::string GenerationName(DnieGeneration generation);
