// SPDX-License-Identifier: GPL-3.0-or-later
// The card code through the real pcscd, the vpcd readers and the emulated
// DNIe: each generation in the contact and the contactless reader, and the
// cards that fail (PACE, blocked PIN, a key that does not match).
#include <gtest/gtest.h>

#include <algorithm>

#include "card/dnie_certificates.h"
#include "card/dnie_identify.h"
#include "card/dnie_sign.h"
#include "card/pcsc_transport.h"
#include "crypto/hex.h"
#include "crypto/rsa.h"
#include "tests/fakes/card_emulated_card.h"

namespace {

// Exercises identification, certificate reading and signing against an emulated card reached
// through the system's card service. A test starts the card with a generation, an interface, an
// ATR and extra options, then hands its reader name to the functions under test. Results are
// judged by the user message, by checking the signature with the certificate's public key, and by
// the card's own command log. The generation suite runs one long scenario per table row, while the
// failing-card suite starts a differently configured card in each test.
const std::string kGen1ContactAtr = "3BDD18008131FE4580F9A0000000770100700A90008B";
const std::string kGen2ContactAtr = "3BDC18FF8191FE1FC38073C821136605036351000250";
const std::string kGen2ContactlessAtr = "3B80800101";
const std::string kGen3ContactlessAtr = "3B8F800180738421E0 4F0CA00000030603";
const std::string kOtherAtr = "3B8A8001 0102030405060708 09";  // forces identification by SELECT
const Bytes kData = {'a', 't', 'r', 'i', 'b', 'u', 't', 'o', 's'};

// One row of the generation suite. An identificationCommands of 0 means that the ATR alone
// decides, and 1 that a single command settles it.
struct CardCase {
  const char* name;
  int generation;
  bool contactless;
  std::string atr;
  DnieGeneration expected;
  int identificationCommands;  // -1: some SELECTs, any number
};

// Lets GoogleTest print the row's name in failure reports instead of a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const CardCase& c) { return out << c.name; }

class CardGenerationTest : public ::testing::TestWithParam<CardCase> {
 protected:
  void SetUp() override {
    SELLORA_REQUIRE_PCSCD();
    const CardCase& c = GetParam();
    const std::string problem = card.Start({c.generation, c.contactless, c.atr, {}});
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so a card that did not
    // start gives one clear error.
    ASSERT_EQ(problem, "");
  }
  EmulatedCard card;
};

size_t CountVerifies(const std::vector<std::string>& log) {
  // Log lines begin with the command header in hexadecimal, and 0020 is class 00 with instruction
  // 20, VERIFY. Queries of the counter without a PIN match as well, so callers must allow for
  // them.
  return static_cast<size_t>(std::count_if(log.begin(), log.end(),
                                           [](const std::string& line) { return line.starts_with("0020"); }));
}

// The retry counter as the card reports it (VERIFY without data, ISO/IEC
// 7816-4 clause 11.5.6), after selecting the signing application.
int32_t RetryCounter(const std::string& reader, DnieGeneration generation) {
  CardConnection connection;
  // -1 cannot be mistaken for a status word, so a failed connection shows up in the comparisons
  // with 0x63C3 and 0x63C2.
  if (!OpenCardConnection(connection, reader).empty()) return -1;
  PcscCardTransport transport(connection);
  CardChannel channel(transport);
  SelectSigningApplication(channel, generation);
  // Without data the command asks for the tries left and spends none. The answer 63Cx carries the
  // count in its last digit, so 0x63C3 means three.
  Transceive(channel, {0x00, 0x20, 0x00, FindDnieProfile(generation)->pinReference, {}, std::nullopt});
  return channel.lastSw;
}

TEST_P(CardGenerationTest, IdentifiesReadsSignsAndCountsWrongPins) {
  const CardCase& c = GetParam();
  {  // identification, on a channel of our own
    // The block closes this connection before ReadDnieCertificates opens one of its own on the
    // same reader.
    CardConnection connection;
    ASSERT_EQ(OpenCardConnection(connection, card.Reader()), "");
    PcscCardTransport transport(connection);
    CardChannel channel(transport);
    const Bytes atr = HexDecode(c.atr);
    EXPECT_EQ(IdentifyDnie(channel, c.contactless ? ReaderKind::Contactless : ReaderKind::Contact, atr),
              c.expected);
    // The channel counts each command it sends, which shows whether the ATR was recognised or the
    // card had to be asked.
    if (c.identificationCommands >= 0)
      EXPECT_EQ(channel.exchanges, c.identificationCommands);
    else
      EXPECT_GT(channel.exchanges, 0);
  }

  std::vector<CardCertEntry> entries;
  CardReadStatus status;
  std::string message;
  ReadDnieCertificates(card.Reader(), entries, status, message);
  ASSERT_EQ(entries.size(), 3u) << message;  // Gen 3's signature file twice, listed once
  EXPECT_EQ(entries[0].roleLabel, "Firma electrónica (DNIe)");
  EXPECT_EQ(entries[1].roleLabel, "Autenticación (DNIe)");
  EXPECT_EQ(entries[2].roleLabel, "Certificado CA emisor");
  EXPECT_EQ(entries[0].subject, "PEÑA MUÑOZ, JOSÉ ÁNGEL (FIRMA)");
  EXPECT_EQ(entries[0].issuer, "AC RAÍZ DNIE PRUEBAS");
  // Decoding and encoding again brings the expected value to plain hexadecimal, since some of the
  // ATR constants contain spaces.
  EXPECT_EQ(status.atrHex, HexEncode(HexDecode(c.atr)));
  // Only the start is compared. For a contactless card the name is followed by " (NFC)" and then
  // by the certificate count, and what comes after is left open.
  EXPECT_TRUE(message.starts_with(GenerationName(c.expected) + (c.contactless ? " (NFC)" : "") +
                                  " · 3 certificado(s) · "))
      << message;
  EXPECT_EQ(CountVerifies(card.Log()), 0u) << "certificates are read without the PIN";

  // A wrong PIN first, while the card is not verified: one VERIFY, one try less.
  const CertInfo signCert = entries[0].cert;
  // Taken before the first counter query, because RetryCounter itself adds a 0020 line. The log
  // keeps growing through the test, so only the difference counts.
  const size_t verifiesBefore = CountVerifies(card.Log());
  EXPECT_EQ(RetryCounter(card.Reader(), c.expected), 0x63C3);
  EXPECT_TRUE(SignWithDnie(card.Reader(), signCert, kData, "9999", message).empty());
  EXPECT_EQ(message, "PIN incorrecto: quedan 2 intento(s).");
  EXPECT_EQ(RetryCounter(card.Reader(), c.expected), 0x63C2) << "the counter drops by exactly one";
  EXPECT_EQ(CountVerifies(card.Log()) - verifiesBefore, 3u) << "two counter queries and one VERIFY";

  Bytes modulus, exponent;
  ASSERT_TRUE(ExtractRsaPublicKey(signCert.der, modulus, exponent));
  // The right PIN still works with two tries left. The signature is checked with the key taken
  // from the certificate, so a card signing with some other key would fail here.
  const Bytes signature = SignWithDnie(card.Reader(), signCert, kData, "1234", message);
  EXPECT_TRUE(RsaVerifySha256(modulus, exponent, signature, kData)) << message;
  EXPECT_TRUE(message.starts_with("Firmado con el DNIe y su PIN (256 byte(s), ")) << message;

  // The authentication certificate: generations 2 and 3 sign with its key;
  // generation 1 has only the signature key, which does not match it.
  const CertInfo& authCert = entries[1].cert;
  // SignWithDnie returns a signature only if it verifies with the chosen certificate. On
  // generation 1 the PIN is right and the result is still empty, with a message saying so.
  const Bytes authSignature = SignWithDnie(card.Reader(), authCert, kData, "1234", message);
  ASSERT_TRUE(ExtractRsaPublicKey(authCert.der, modulus, exponent));
  if (c.expected == DnieGeneration::Dnie1) {
    EXPECT_TRUE(authSignature.empty());
    EXPECT_TRUE(message.starts_with("La tarjeta no emitió una firma verificable")) << message;
  } else {
    EXPECT_TRUE(RsaVerifySha256(modulus, exponent, authSignature, kData)) << message;
  }
}

// The row name ends the test name, as in
// Readers/CardGenerationTest.IdentifiesReadsSignsAndCountsWrongPins/Gen1Contact, so it must be
// unique and made of letters, digits or underscores. Rows with kOtherAtr cover the path where the
// ATR tells nothing and the answers to SELECT decide.
INSTANTIATE_TEST_SUITE_P(
    Readers, CardGenerationTest,
    ::testing::Values(CardCase{"Gen1Contact", 1, false, kGen1ContactAtr, DnieGeneration::Dnie1, 1},
                      CardCase{"Gen2Contact", 2, false, kGen2ContactAtr, DnieGeneration::Dnie2, 0},
                      CardCase{"Gen3Contact", 3, false, kOtherAtr, DnieGeneration::Dnie3, 1},
                      CardCase{"Gen1Contactless", 1, true, kOtherAtr, DnieGeneration::Dnie1, -1},
                      CardCase{"Gen2Contactless", 2, true, kGen2ContactlessAtr, DnieGeneration::Dnie2, 0},
                      CardCase{"Gen3Contactless", 3, true, kGen3ContactlessAtr, DnieGeneration::Dnie3, 0},
                      CardCase{"Gen2ContactUnknownAtr", 2, false, kOtherAtr, DnieGeneration::Dnie2, -1},
                      CardCase{"Gen3ContactlessUnknownAtr", 3, true, kOtherAtr, DnieGeneration::Dnie3, 1}),
    [](const ::testing::TestParamInfo<CardCase>& info) { return std::string(info.param.name); });

// SetUp does not start a card here, because each test needs its own options. Read and Sign
// therefore come after card.Start, and both expect failure: they check that nothing was returned
// and hand back the message.
class FailingCardTest : public ::testing::Test {
 protected:
  void SetUp() override { SELLORA_REQUIRE_PCSCD(); }
  std::string Read() {
    std::vector<CardCertEntry> entries;
    CardReadStatus status;
    std::string message;
    ReadDnieCertificates(card.Reader(), entries, status, message);
    EXPECT_TRUE(entries.empty());
    return message;
  }
  std::string Sign(const std::string& pin = "1234") {
    std::string message;
    // The certificate comes from CardCertificate and not from a previous read, so signing can be
    // tested on a card that refuses to give its certificates.
    EXPECT_TRUE(SignWithDnie(card.Reader(), CardCertificate("sign"), kData, pin, message).empty());
    return message;
  }
  EmulatedCard card;
};

// Shared by two tests that place it differently: after the "not identified" sentence for an
// unknown card, and at the start of the message when the profile is known.
const std::string kPaceNote =
    "la tarjeta exige canal seguro (PACE/CAN); introduzca el DNIe con su PIN/CAN; código 6982";

TEST_F(FailingCardTest, AnUnknownCardDemandingPaceIsNotIdentified) {
  // With this ATR the card must be asked which generation it is, and it refuses with 6982, so no
  // profile is ever found.
  ASSERT_EQ(card.Start({3, false, kOtherAtr, {"--pace"}}), "");
  EXPECT_EQ(Read(),
            "Tarjeta no identificada como DNIe (revise que esté bien insertada/tapada). " + kPaceNote);
  EXPECT_EQ(Sign(), "Tarjeta no identificada como DNIe. " + kPaceNote);
}

TEST_F(FailingCardTest, AKnownCardDemandingPaceNamesItsProfile) {
  // The ATR already gives the profile, so the refusal comes later, while reading. That is why the
  // message can name the profile and the number of commands sent.
  ASSERT_EQ(card.Start({3, true, kGen3ContactlessAtr, {"--pace"}}), "");
  EXPECT_EQ(Read(), kPaceNote + " (perfil DNIe 3.0 RENIEC, 2 órdenes a la tarjeta)");
  EXPECT_EQ(Sign(), "No se pudo abrir la carpeta de la clave de firma en la tarjeta (código 6982).");
}

TEST_F(FailingCardTest, ABlockedPinIsReportedWithoutSpendingAnything) {
  // The card starts with no tries left, so even the default PIN that Sign passes is answered with
  // the blocked message.
  ASSERT_EQ(card.Start({2, false, kGen2ContactAtr, {"--retries", "0"}}), "");
  EXPECT_EQ(Sign(), "PIN bloqueado: hay que desbloquearlo con el código PUK/clave de desbloqueo.");
}

TEST_F(FailingCardTest, AKeyThatDoesNotMatchTheCertificateGivesNoSignature) {
  ASSERT_EQ(card.Start({3, true, kGen3ContactlessAtr, {"--mismatch"}}), "");
  // The 9000 in the text shows that the card reported success. It is the check against the
  // certificate that rejects the signature.
  EXPECT_EQ(Sign(),
            "La tarjeta no emitió una firma verificable con el certificado elegido (respuesta de la tarjeta: "
            "correcto (9000)).");
}

TEST_F(FailingCardTest, ChainedAnswersAndWrongLengthsStillGiveCertificatesAndSignatures) {
  // The two options make the card answer with 61xx and 6Cxx, so data must be fetched with GET
  // RESPONSE or asked for again with another Le. The log checks at the end prove that both detours
  // were really taken.
  ASSERT_EQ(card.Start({1, false, kGen1ContactAtr, {"--chain61", "--wrong-le"}}), "");
  std::vector<CardCertEntry> entries;
  CardReadStatus status;
  std::string message;
  // On a failure, the card's side of the exchange tells which answer went wrong.
  const auto apdus = [this] {
    std::string text;
    for (const std::string& line : card.Log()) text += line + "\n";
    return text;
  };
  ReadDnieCertificates(card.Reader(), entries, status, message);
  EXPECT_EQ(entries.size(), 3u) << message << "\n" << apdus();
  const CertInfo signCert = CardCertificate("sign");
  const Bytes signature = SignWithDnie(card.Reader(), signCert, kData, "1234", message);
  Bytes modulus, exponent;
  ASSERT_TRUE(ExtractRsaPublicKey(signCert.der, modulus, exponent));
  EXPECT_TRUE(RsaVerifySha256(modulus, exponent, signature, kData)) << message << "\n" << apdus();
  const std::vector<std::string> log = card.Log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.ends_with(" 6C"); }) ||
              std::any_of(log.begin(), log.end(),
                          [](const std::string& l) { return l.find(" 6C") != std::string::npos; }));
  // 00C0 is the header of GET RESPONSE, the command that follows a 61xx answer.
  EXPECT_GE(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("00C0"); }),
            3);
}

// A card that answers VERIFY with 6Cxx: the VERIFY sent again carries the
// same PIN block, with Le added, and the PIN is accepted.
TEST_F(FailingCardTest, AVerifyAnsweredWith6CxxIsResentWithThePinUnchanged) {
  ASSERT_EQ(card.Start({2, false, kGen2ContactAtr, {"--verify-6c", "--pin", "12345678"}}), "");
  const CertInfo signCert = CardCertificate("sign");
  std::string message;
  const Bytes signature = SignWithDnie(card.Reader(), signCert, kData, "12345678", message);
  EXPECT_FALSE(signature.empty()) << message;
  std::vector<std::string> verifies;
  for (const std::string& line : card.Log()) {
    if (line.starts_with("0020")) verifies.push_back(line);
  }
  // Fatal, because the lines below index both entries. A third VERIFY would mean that the PIN was
  // sent more often than the one resend allows.
  ASSERT_EQ(verifies.size(), 2u);
  // Takes 22 characters: the six of "block=" and the 16 hexadecimal digits of an eight-byte PIN
  // block.
  const auto block = [](const std::string& line) { return line.substr(line.find("block="), 22); };
  EXPECT_EQ(block(verifies[0]), block(verifies[1]));
  // "le=-" marks a command sent without Le. The resent one carries 00, the value that the 6C00
  // answer asked for.
  EXPECT_NE(verifies[0].find("le=- 6C00"), std::string::npos) << verifies[0];
  EXPECT_NE(verifies[1].find("le=00 9000"), std::string::npos) << verifies[1];
}

TEST_F(FailingCardTest, NoCardInTheReader) {
  std::vector<CardCertEntry> entries;
  CardReadStatus status;
  std::string message;
  // No card was started, so the reader exists but is empty. The unknown name further down takes
  // the other path and must give a different message.
  ReadDnieCertificates(ContactReaderName(), entries, status, message);
  EXPECT_EQ(message, "No hay tarjeta en el lector. Acerque el DNIe y pulse Actualizar.");
  EXPECT_EQ(status.error, message);
  ReadDnieCertificates("Lector que no existe", entries, status, message);
  EXPECT_EQ(message, "Lector no disponible.");
}

}  // namespace
