// SPDX-License-Identifier: GPL-3.0-or-later
// Identification, reading profiles and the signing sequence of the three
// generations, command by command, against scripted cards.
#include <gtest/gtest.h>

#include <algorithm>

#include "card/apdu.h"
#include "card/dnie_certificates.h"
#include "card/dnie_identify.h"
#include "card/dnie_sign.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "tests/fakes/card_fake_pcsc.h"
#include "tests/fakes/card_scripted_card.h"
#include "tests/pdf/sign/fake_certificate.h"

namespace {

// The three identifiers are 16, 14 and 16 bytes long, which is why the SELECT commands below carry
// the length bytes 10, 0E and 10. They are kept in upper case because several tests compare them
// as text with the encoded commands.
const std::string kAid1 = "A0000000770100700A1000F100000100";
const std::string kAid2 = "E828BD080FD25047656E65726963";
const std::string kAid3 = "A000000077030C60000000FE00000500";

Bytes Bytes_(const std::string& hex) { return HexDecode(hex); }

// Every command answered with one status word.
void AnswerAll(ScriptedCard& card, uint16_t sw) {
  // The word is split with its high byte first, so 0x6A82 becomes the two bytes 6A 82. No data
  // precedes it.
  card.SetHandler([sw](const Bytes&) {
    return Bytes{static_cast<uint8_t>(sw >> 8), static_cast<uint8_t>(sw)};
  });
}

// Builds a successful signing answer in hex: 256 bytes, the size of an RSA-2048 signature,
// followed by 9000. The first eight bytes differ from the 0x99 filling because the success message
// quotes them, so a test can tell that the message was taken from this signature.
std::string SignatureAnswer() {
  Bytes signature(256, 0x99);
  const Bytes head = HexDecode("0A1B2C3D4E5F6071");
  std::copy(head.begin(), head.end(), signature.begin());
  return HexEncode(signature) + "9000";
}

TEST(IdentifyTest, KnownContactAtrOfGeneration2NeedsNoCommand) {
  ScriptedCard card;
  CardChannel channel(card);
  // The profile is dereferenced directly, so this relies on the table having a row for the
  // generation; GenerationTableTest covers that.
  EXPECT_EQ(IdentifyDnie(channel, ReaderKind::Contact, FindDnieProfile(DnieGeneration::Dnie2)->contactAtr),
            DnieGeneration::Dnie2);
  EXPECT_TRUE(card.Sent().empty());
}

TEST(IdentifyTest, KnownContactAtrOfGeneration1IsConfirmedBySelect) {
  ScriptedCard card;
  // The ATR alone does not settle generation 1: one SELECT by name, with P2 00 and no Le, has to
  // succeed as well.
  card.Expect("00A4040010" + kAid1, "9000");
  CardChannel channel(card);
  EXPECT_EQ(IdentifyDnie(channel, ReaderKind::Contact, FindDnieProfile(DnieGeneration::Dnie1)->contactAtr),
            DnieGeneration::Dnie1);
}

TEST(IdentifyTest, UnknownContactAtrProbesTheApplicationsInOrder) {
  ScriptedCard card;
  // Only application 2 exists on this card. Any other command gets 6A82, so every probe made
  // before it has to fail first.
  card.SetHandler([](const Bytes& command) {
    const bool aid2 = HexEncode(command).find(HexEncode(Bytes_(kAid2))) != std::string::npos;
    return aid2 ? Bytes{0x90, 0x00} : Bytes{0x6A, 0x82};
  });
  CardChannel channel(card);
  EXPECT_EQ(IdentifyDnie(channel, ReaderKind::Contact, Bytes_("3B00")), DnieGeneration::Dnie2);
  const std::string aid1 = HexEncode(Bytes_(kAid1));
  // A refused SELECT is repeated with a trailing Le of 00 before the next variant is tried. AID 3
  // goes through P2 0C and 00 (four commands), AID 1 through P2 00 (two), and AID 2 succeeds at
  // its first attempt, seven commands in all.
  EXPECT_EQ(card.SentHex(),
            (std::vector<std::string>{"00A4040C10" + kAid3, "00A4040C10" + kAid3 + "00", "00A4040010" + kAid3,
                                      "00A4040010" + kAid3 + "00", "00A4040010" + aid1,
                                      "00A4040010" + aid1 + "00", "00A404040E" + kAid2}));
}

TEST(IdentifyTest, ContactlessAtrs) {
  ScriptedCard card;
  AnswerAll(card, 0x6A82);
  CardChannel channel(card);
  EXPECT_EQ(
      IdentifyDnie(channel, ReaderKind::Contactless, FindDnieProfile(DnieGeneration::Dnie2)->contactlessAtr),
      DnieGeneration::Dnie2);
  // This ATR is enough for generation 3 without a command. The one tried further down stops just
  // before the E0 byte and no longer matches, so that call has to probe the applications.
  EXPECT_EQ(IdentifyDnie(channel, ReaderKind::Contactless, Bytes_("3B8F800180738421E0 4F0CA0000003")),
            DnieGeneration::Dnie3);
  EXPECT_TRUE(card.Sent().empty());
  EXPECT_EQ(IdentifyDnie(channel, ReaderKind::Contactless, Bytes_("3B8F800180738421")),
            DnieGeneration::Unidentified);
  // The total of eight counts only the last identification, since the check above showed that the
  // first two sent nothing. Each listed P2 value costs two commands, without and with Le.
  EXPECT_EQ(card.Sent().size(), 2u + 4u + 2u) << "AID 3 [0C], AID 2 [0C, 04], AID 1 [0C]";
}

// Every generation is one row; a generation without one is refused with a
// message and never spoken to with another's settings.
TEST(GenerationTableTest, AGenerationWithoutARowIsRefusedNotGuessed) {
  ASSERT_EQ(DnieProfiles().size(), 3u);
  for (const DnieProfile& profile : DnieProfiles()) {
    // Compares addresses, so the lookup must return the row inside the table and not a copy. Two
    // rows for the same generation would also fail here, because one lookup cannot return both.
    EXPECT_EQ(FindDnieProfile(profile.generation), &profile);
    EXPECT_FALSE(profile.files.empty()) << profile.name;
    EXPECT_FALSE(profile.keyReferences.empty()) << profile.name;
    EXPECT_FALSE(profile.signingPath.empty()) << profile.name;
  }
  // The value 7 stands for a number that has no enumerator in the table, which a cast can always
  // produce.
  for (const auto generation : {DnieGeneration::Unidentified, static_cast<DnieGeneration>(7)}) {
    ScriptedCard card;
    // The card would accept anything, so a refusal can only come from the missing row, and a
    // command sent by mistake would show up in Sent().
    AnswerAll(card, 0x9000);
    CardChannel channel(card);
    EXPECT_EQ(FindDnieProfile(generation), nullptr);
    EXPECT_EQ(GenerationName(generation), "Tarjeta no identificada");
    EXPECT_EQ(VerifyPin(channel, "1234", generation), kNoStatusWord);
    EXPECT_FALSE(SelectSigningApplication(channel, generation));
    EXPECT_TRUE(card.Sent().empty());
  }
}

TEST(ReadCertificatesTest, ACardDemandingPaceIsNotIdentifiedAndSaysWhy) {
  ScriptedCard card;
  AnswerAll(card, 0x6982);
  CardChannel channel(card);
  std::vector<CardCertEntry> entries;
  CardReadStatus status;
  std::string message;
  // The noted card problem outlives a single call and the first one noted wins. Without clearing
  // it, a problem left by an earlier test could end up in this message.
  ClearCardProblem();
  ReadDnieCertificatesOn(channel, ReaderKind::Contact, Bytes_("3B00"), entries, status, message);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(message,
            "Tarjeta no identificada como DNIe (revise que esté bien insertada/tapada). la tarjeta exige "
            "canal seguro (PACE/CAN); introduzca el DNIe con su PIN/CAN; código 6982");
  EXPECT_EQ(status.error, message);
}

TEST(ReadCertificatesTest, ContactlessGeneration1UsesChildSelectsAndPlainReadBinary) {
  ScriptedCard card;
  card.SetHandler([](const Bytes& command) {
    const std::string hex = HexEncode(command);
    // Refusing AID 2 and AID 3 leaves generation 1 as the only application that answers. Every
    // other SELECT succeeds, so the read gets as far as the files before READ BINARY is refused
    // with 6982.
    const bool otherApplication =
        hex.find(kAid2) != std::string::npos || hex.find(kAid3) != std::string::npos;
    return command[1] == kInsSelect && !otherApplication ? Bytes{0x90, 0x00} : Bytes{0x69, 0x82};
  });
  CardChannel channel(card);
  std::vector<CardCertEntry> entries;
  CardReadStatus status;
  std::string message;
  ClearCardProblem();
  ReadDnieCertificatesOn(channel, ReaderKind::Contactless, Bytes_("3B00"), entries, status, message);
  const std::vector<std::string> sent = card.SentHex();
  // These are selects with P1 02 and P2 0C, each naming a two-byte file identifier: 3402 and 3F00.
  // Exactly one of each means that neither is repeated after it succeeds.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "00A4020C023402"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "00A4020C023F00"), 1);
  // Instruction B1 is the READ BINARY form that takes its offset in a data object. This profile
  // must not use it, not even as a second attempt after the refusal.
  for (const std::string& command : sent) EXPECT_NE(command.substr(0, 4), "00B1") << command;
  // The number of commands is taken from the recording, so the message is checked against what was
  // really sent and not against a fixed figure.
  EXPECT_EQ(
      message,
      "la tarjeta exige canal seguro (PACE/CAN); introduzca el DNIe con su PIN/CAN; código 6982 (perfil "
      "DNIe 1.0 RENIEC, " +
          std::to_string(sent.size()) + " órdenes a la tarjeta)");
}

TEST(ReadCertificatesTest, AFailedPathSelectEndsTheProfile) {
  ScriptedCard card;
  card.Expect("00A404040E" + kAid2, "6A82").Expect("00A404040E" + kAid2 + "00", "6A82");
  // These replies are given whatever the command is; only their number matters here.
  for (int i = 0; i < 4; ++i) card.Answer("6A82");  // P2 00 and 0C, with and without Le
  CardChannel channel(card);
  std::vector<CardCertEntry> entries;
  CardReadStatus status;
  std::string message;
  ClearCardProblem();
  ReadDnieCertificatesOn(channel, ReaderKind::Unknown, FindDnieProfile(DnieGeneration::Dnie2)->contactAtr,
                         entries, status, message);
  // All six commands are application selects: P2 04, 00 and 0C, each without and with Le. The
  // known ATR cost no command, and nothing was read after the path failed.
  EXPECT_EQ(card.Sent().size(), 6u);
  // The message starts at the bracket because 6A82 is not noted as a card problem, so there is no
  // reason to put before the profile.
  EXPECT_EQ(message, "(perfil DNIe 2.0 RENIEC, 6 órdenes a la tarjeta)");
}

// Holds what one signing attempt needs and keeps the card after the call, so that a test can look
// at the commands, the message and the result together.
struct SignCase {
  ScriptedCard card;
  std::string message;
  Bytes data = {'d', 'a', 't', 'o', 's'};
  CertInfo cert;  // no RSA key unless set: signatures come back unchecked

  // The channel lives only for this call, while the recording stays in the card. The script or
  // handler must be set on the card before calling.
  Bytes Sign(ReaderKind kind, const Bytes& atr, const std::string& pin) {
    CardChannel channel(card);
    return SignOnCard(channel, kind, atr, cert, data, pin, message);
  }
  int Verifies() const {
    const std::vector<Bytes>& sent = card.Sent();
    // Byte 1 of a command is its instruction, so this counts the VERIFY commands whatever their
    // PIN reference or length.
    return static_cast<int>(
        std::count_if(sent.begin(), sent.end(), [](const Bytes& c) { return c[1] == kInsVerify; }));
  }
};

TEST(SignOnCardTest, Generation2SendsTheUnpaddedPinAndTheDigestInfoFirst) {
  SignCase run;
  const std::string digest = HexEncode(Sha256(run.data));
  // The PIN 1234 travels as its four ASCII bytes, 31 32 33 34, with length 04 and no filling. The
  // first signing input has length 33, which is 51 bytes: 19 of DigestInfo prefix and 32 of
  // SHA-256 digest. The key is set again before the second input, the bare digest with length 20.
  run.card.Expect("00A404040E" + kAid2, "9000")
      .Expect("002000810431323334", "9000")
      .Expect("002241B606 80018A840181", "9000")
      .Expect("002A9E9A33 3031300D060960864801650304020105000420" + digest + "00", SignatureAnswer())
      .Expect("002241B606 80018A840181", "9000")
      .Expect("002A9E9A20" + digest + "00", "6A80");
  const Bytes signature =
      run.Sign(ReaderKind::Contact, FindDnieProfile(DnieGeneration::Dnie2)->contactAtr, "1234");
  // An unchecked signature does not end the sequence, so the bare digest is tried too. When the
  // card refuses that one with 6A80, the signature from the first input is still what comes back.
  EXPECT_EQ(signature.size(), 256u);
  EXPECT_EQ(run.message,
            "Firmado con el DNIe y su PIN (sin comprobar, certificado no RSA: 256 byte(s), "
            "0A1B2C3D4E5F6071).");
  // Nothing left pending shows that the whole script was used, including the second attempt.
  EXPECT_EQ(run.card.Pending(), 0u);
}

TEST(SignOnCardTest, Generation3TriesTheBareDigestWithKey82First) {
  SignCase run;
  const std::string digest = HexEncode(Sha256(run.data));
  // Everything but the signing command succeeds, so the sequence runs through its attempts and the
  // recording shows their order.
  run.card.SetHandler([](const Bytes& c) {
    return c[1] == kInsPerformSecurityOperation ? Bytes{0x6A, 0x80} : Bytes{0x90, 0x00};
  });
  run.Sign(ReaderKind::Contactless, FindDnieProfile(DnieGeneration::Dnie3)->contactlessAtr, "123456");
  const std::vector<std::string> sent = run.card.SentHex();
  const auto mse = std::find(sent.begin(), sent.end(), "002241B606840182800142");
  // find gives the first match, or end() when the key was never set. The assertion leaves the test
  // before the iterator is used.
  ASSERT_NE(mse, sent.end());
  EXPECT_EQ(*(mse + 1), "002A9E9A20" + digest + "00");
  // Generation 3 fills the PIN up to 12 bytes: the six digits of 123456, then six bytes FF, with
  // length 0C and reference 03.
  EXPECT_NE(std::find(sent.begin(), sent.end(), "002000030C313233343536FFFFFFFFFFFF"), sent.end());
  EXPECT_EQ(run.message,
            "La tarjeta no emitió una firma verificable con el certificado elegido (respuesta de la tarjeta: "
            "código 6A80).");
}

TEST(SignOnCardTest, AWrongPinEndsTheCallAfterTheVerifyThePinReferenceNeeds) {
  SignCase run;
  // Generation 1 fills the PIN to eight bytes with FF. Reference 00 is answered with 6A88,
  // reference not found, so the same PIN is sent again under reference 81. There 63C2 means a
  // wrong PIN with two attempts left, and no further reference may be tried because that could
  // spend another one.
  run.card.Expect("00A4040010" + kAid1, "9000")
      .Expect("00A40000023F00", "9000")
      .Expect("00A40000025015", "9000")
      .Expect("002000040831323334FFFFFFFF", "6A88")
      .Expect("002000810831323334FFFFFFFF", "63C2");
  EXPECT_TRUE(
      run.Sign(ReaderKind::Contact, FindDnieProfile(DnieGeneration::Dnie1)->contactAtr, "1234").empty());
  EXPECT_EQ(run.message, "PIN incorrecto: quedan 2 intento(s).");
  EXPECT_EQ(run.card.Sent().size(), 5u);
}

TEST(SignOnCardTest, APsoAskingForThePinAgainVerifiesOnceMoreAndStopsWhenRefused) {
  SignCase run;
  // In order, the replies go to SELECT, VERIFY, the key setting, the signing command and a second
  // VERIFY. The 6982 in fourth place is what makes the PIN go out again.
  run.card.Expect("00A404040E" + kAid2, "9000").Answer("9000").Answer("9000").Answer("6982").Answer("63C1");
  EXPECT_TRUE(
      run.Sign(ReaderKind::Contact, FindDnieProfile(DnieGeneration::Dnie2)->contactAtr, "1234").empty());
  EXPECT_EQ(run.message, "PIN incorrecto: quedan 1 intento(s).");
  EXPECT_EQ(run.Verifies(), 2);
  EXPECT_EQ(run.card.Sent().size(), 5u) << "nothing after the refused PIN";
}

TEST(SignOnCardTest, SignaturesThatDoNotVerifyWithTheCertificateAreRejected) {
  SignCase run;
  // With an RSA certificate the answer can be checked. The fixed bytes of SignatureAnswer fail
  // that check, although the card reports success each time.
  run.cert.der = testcert::MakeCertificate();  // an RSA key that signed nothing here
  run.card.SetHandler([](const Bytes& c) {
    return c[1] == kInsPerformSecurityOperation ? HexDecode(SignatureAnswer()) : Bytes{0x90, 0x00};
  });
  EXPECT_TRUE(
      run.Sign(ReaderKind::Contact, FindDnieProfile(DnieGeneration::Dnie2)->contactAtr, "1234").empty());
  // The card's last answer was 9000, so the message shows that the card did sign and that only the
  // check failed.
  EXPECT_EQ(run.message,
            "La tarjeta no emitió una firma verificable con el certificado elegido (respuesta de la tarjeta: "
            "correcto (9000)).");
  const std::vector<std::string> sent = run.card.SentHex();
  // Each failed check moves on to the next combination, so all four are used up before the call
  // gives up.
  EXPECT_EQ(
      std::count_if(sent.begin(), sent.end(), [](const std::string& c) { return c.starts_with("002A"); }), 4)
      << "two key references, two inputs each";
}

// Puts a scripted card with a generation 2 ATR behind the fake PC/SC library, so that SignWithDnie
// runs with its real connection handling.
class SignWithDnieTest : public ::testing::Test {
 protected:
  FakePcscState& pcsc = InstallFakePcsc();
  ScriptedCard card;
  std::string message;
  void SetUp() override {
    // The fake keeps a plain pointer to this member. TearDown puts the real library back before
    // the fixture's members are destroyed.
    pcsc.card = &card;
    pcsc.atr = FindDnieProfile(DnieGeneration::Dnie2)->contactAtr;
  }
  void TearDown() override { RestoreRealPcsc(); }
};

// The one PIN rule: 4 to 8 printable ASCII characters. A PIN outside it
// never reaches the card (no connection, no command) and is refused with
// the words the PIN dialog and the command line use.
TEST_F(SignWithDnieTest, APinOutsideTheRuleReachesNoCard) {
  AnswerAll(card, 0x9000);
  const std::string expected =
      "El PIN del DNIe tiene de 4 a 8 caracteres (cifras, letras sin tilde ni eñe, o signos). Revise el que "
      "ha "
      "escrito: no se ha enviado a la tarjeta y no ha gastado ningún intento.";
  // The lengths 3, 9 and 16 break the range. The other two are five bytes long and fail on their
  // content: a two-byte UTF-8 letter and a tab. The literal is split because a 4 straight after
  // \xB1 would be read as part of the hex escape.
  for (const char* pin : {"123", "123456789", "1234567890123456",
                          "12\xC3\xB1"
                          "4",
                          "12\t34"}) {
    EXPECT_TRUE(SignWithDnie("Lector", CertInfo{}, Bytes{1}, pin, message).empty());
    EXPECT_EQ(message, expected) << pin;
    EXPECT_EQ(PinRuleProblem(pin), expected) << pin;
    EXPECT_TRUE(card.Sent().empty()) << pin;
    EXPECT_EQ(pcsc.openCards, 0);
    EXPECT_EQ(pcsc.openContexts, 0);
  }
  // The last PIN has exactly eight characters and includes the space and the tilde, the two ends
  // of printable ASCII.
  for (const char* pin : {"1234", "12345678", "aB3$ -~x"}) EXPECT_EQ(PinRuleProblem(pin), "") << pin;
  CardChannel channel(card);
  // VerifyPin applies the length limit by itself, so a caller that does not come through
  // SignWithDnie cannot spend an attempt this way either.
  EXPECT_EQ(VerifyPin(channel, "123456789", DnieGeneration::Dnie2), kSwWrongLength);
  EXPECT_TRUE(card.Sent().empty());
}

TEST_F(SignWithDnieTest, NothingReachesTheCardWithoutDataPinOrReader) {
  // Each call lacks just one thing, so each message can be tied to its own check.
  EXPECT_TRUE(SignWithDnie("Lector", CertInfo{}, Bytes{}, "1234", message).empty());
  EXPECT_EQ(message, "No hay datos que firmar.");
  EXPECT_TRUE(SignWithDnie("Lector", CertInfo{}, Bytes{1}, "", message).empty());
  EXPECT_EQ(message, "Se necesita el PIN de firma del DNIe.");
  EXPECT_TRUE(SignWithDnie("", CertInfo{}, Bytes{1}, "1234", message).empty());
  EXPECT_EQ(message, "Elija un lector.");
  EXPECT_TRUE(card.Sent().empty());
  // An empty name shows that no connection was even tried, which an empty command list alone would
  // not prove.
  EXPECT_TRUE(pcsc.connectedReader.empty());
}

TEST_F(SignWithDnieTest, SuccessClosesTheConnection) {
  card.SetHandler([](const Bytes& c) {
    // The empty CertInfo has no RSA key, so this fixed answer is accepted unchecked and the call
    // succeeds.
    return c[1] == kInsPerformSecurityOperation ? HexDecode(SignatureAnswer()) : Bytes{0x90, 0x00};
  });
  EXPECT_EQ(SignWithDnie("Lector", CertInfo{}, Bytes{1}, "1234", message).size(), 256u);
  EXPECT_EQ(pcsc.connectedReader, "Lector");
  // Both counters must return to zero, as the card handle and the context are released separately.
  EXPECT_EQ(pcsc.openCards, 0);
  EXPECT_EQ(pcsc.openContexts, 0);
}

}  // namespace
