// SPDX-License-Identifier: GPL-3.0-or-later
// The binding without a usable library, and the reader operations over the
// fake library.
#include <gtest/gtest.h>

#include "card/pcsc_errors.h"
#include "card/readers.h"
#include "tests/fakes/card_fake_pcsc.h"

namespace {

// Runs the PC/SC binding and the reader functions on top of a fake library whose state each
// BindingTest shares by reference. A test first sets result codes, reader names or missing symbols
// in that state, then calls the binding, then reads back the message, the library names and scopes
// tried and the counts of open contexts and cards. The counts must be back at zero after success
// and failure alike. The plain tests at the end need no fake, since they only classify names, pick
// an index or turn codes into text.
const std::string kHint = "en Linux: 'sudo apt install pcscd libccid' y 'sudo systemctl start pcscd'.";

class BindingTest : public ::testing::Test {
 protected:
  // This initializer runs while the fixture is built, so the fake is in place before the test body
  // makes its first call. TearDown puts the real library back for tests that follow in the same
  // process.
  FakePcscState& pcsc = InstallFakePcsc();
  void TearDown() override { RestoreRealPcsc(); }
};

TEST_F(BindingTest, MissingLibraryWalksTheCandidatesOnceAndExplainsWhatToInstall) {
  // Has to be set before the first call that needs the library, because the outcome of loading is
  // kept and not tried again.
  pcsc.libraryPresent = false;
  std::string message;
  EXPECT_TRUE(EnumerateReaders(message).empty());
  EXPECT_EQ(message, "El servicio de tarjetas (pcscd) no está disponible; " + kHint +
                         " No se encontró libpcsclite (instale el paquete 'libpcsclite1' / 'pcsc-lite').");
  EXPECT_EQ(pcsc.librariesTried,
            (std::vector<std::string>{"libpcsclite.so.1", "libpcsclite.so", "pcsc-lite"}));
  CardConnection connection;
  // The second caller gets the same explanation from the remembered failure, and the list of tried
  // names stays at three.
  EXPECT_EQ(OpenCardConnection(connection, "Lector"), message);
  EXPECT_EQ(pcsc.librariesTried.size(), 3u) << "loading is attempted once per process";
  EXPECT_FALSE(PcscAvailable());
}

TEST_F(BindingTest, LibraryWithoutAnEntryPointIsNotAvailable) {
  // One absent function is enough to reject the whole library, even for callers that would not use
  // that function.
  pcsc.missingSymbols = {"SCardStatus"};
  EXPECT_FALSE(PcscAvailable());
  EXPECT_EQ(PcscLoadError(), "El módulo PC/SC no exporta las funciones esperadas.");
  std::string atr;
  DWORD protocol = 7;
  // With the library rejected, the wrapper answers with the no-service code itself. The text for
  // that code then ends with the load error, so the user sees the cause.
  EXPECT_EQ(PcscStatus(1, atr, protocol), kScardENoService);
  EXPECT_EQ(PcscErrorText(kScardENoService), "El servicio de tarjetas (pcscd) no está disponible; " + kHint +
                                                 " El módulo PC/SC no exporta las funciones esperadas.");
}

TEST_F(BindingTest, DaemonNotRunningTriesBothScopes) {
  pcsc.establishSystem = pcsc.establishUser = SCARD_E_NO_SERVICE;
  std::string message;
  EXPECT_TRUE(EnumerateReaders(message).empty());
  EXPECT_EQ(message,
            "El servicio de tarjetas (pcscd) no está en marcha: inícielo con 'sudo systemctl start pcscd'.");
  // The user scope is tried only after the system scope has failed, and the error is reported once
  // both have.
  EXPECT_EQ(pcsc.scopesTried, (std::vector<DWORD>{SCARD_SCOPE_SYSTEM, SCARD_SCOPE_USER}));
}

TEST_F(BindingTest, ListsTheNamesOfTheMultiStringInOrderAndReleasesTheContext) {
  pcsc.establishSystem = SCARD_E_NO_SERVICE;  // the user scope still works
  pcsc.readers = MultiString({"Lector A 00 00", "Lector B PICC 01 00"});
  // Starts non-empty to prove that a successful listing clears a message left by an earlier call.
  std::string message = "old";
  EXPECT_EQ(EnumerateReaders(message), (std::vector<std::string>{"Lector A 00 00", "Lector B PICC 01 00"}));
  EXPECT_EQ(message, "");
  EXPECT_EQ(pcsc.openContexts, 0);
}

TEST_F(BindingTest, NoReadersWhateverTheListingSays) {
  // A listing may say "no readers" in two ways, success with an empty list or a code of its own,
  // and both must give the same message. The casts give the two constants one type, which the
  // braced list needs for its deduction.
  for (LONG result : {static_cast<LONG>(SCARD_S_SUCCESS), static_cast<LONG>(SCARD_E_NO_READERS_AVAILABLE)}) {
    pcsc.listResult = result;
    pcsc.readers.clear();
    std::string message;
    EXPECT_TRUE(EnumerateReaders(message).empty());
    EXPECT_EQ(message, "No hay lectores de tarjetas conectados.");
    EXPECT_EQ(pcsc.openContexts, 0);
  }
}

TEST_F(BindingTest, OpenCardConnectionLeavesNothingOpenOnFailure) {
  CardConnection connection;
  EXPECT_EQ(OpenCardConnection(connection, ""), "Elija un lector.");
  EXPECT_EQ(pcsc.openContexts, 0);
  // Here the context is established before the connect fails, so the function has to release it
  // and leave the handle in the caller's object at 0.
  pcsc.connectResult = SCARD_E_NO_SMARTCARD;
  EXPECT_EQ(OpenCardConnection(connection, "Lector"),
            "No hay tarjeta en el lector. Acerque el DNIe y pulse Actualizar.");
  EXPECT_EQ(pcsc.openContexts, 0);
  EXPECT_EQ(connection.context, 0);
  pcsc.connectResult = SCARD_S_SUCCESS;
  {
    // The inner block ends the life of this connection before the counts are checked, so its
    // destructor must have closed both card and context.
    CardConnection open;
    EXPECT_EQ(OpenCardConnection(open, "Lector"), "");
    EXPECT_EQ(pcsc.openCards, 1);
  }
  EXPECT_EQ(pcsc.openCards, 0) << "the connection closes itself";
  EXPECT_EQ(pcsc.openContexts, 0);
}

TEST(ReaderKindTest, ClassifiesByKeywordsContactlessFirst) {
  // The order of the keyword checks matters: "PICC" contains "ICC" and "Contact Less" contains
  // "Contact", so a check for contact readers made first could claim both names.
  const std::pair<const char*, ReaderKind> cases[] = {
      {"ACS ACR122U PICC Interface 00 00", ReaderKind::Contactless},
      {"Generic Contact Less Reader", ReaderKind::Contactless},
      {"Identiv uTrust 3700 F CL Reader (NFC)", ReaderKind::Contactless},
      {"Gemalto USB SMART CARD Reader 00 00", ReaderKind::Contact},
      {"Alcor Micro AU9540 00 00 ICC", ReaderKind::Contact},
      {"Virtual PCD 00 00", ReaderKind::Unknown},
      {"Lector ÑANDÚ", ReaderKind::Unknown},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(ClassifyReader(name), kind) << name;
}

TEST(ReaderKindTest, DefaultPrefersContactThenUnknownThenContactless) {
  const std::string picc = "X PICC", unknown = "Virtual PCD", contact = "Y Smart Card";
  // The result is an index into the list given, so the contact reader wins from position 2. A
  // contactless reader is still chosen when it is alone, and -1 stands for an empty list.
  EXPECT_EQ(PickDefaultReader({picc, unknown, contact}), 2);
  EXPECT_EQ(PickDefaultReader({picc, unknown}), 1);
  EXPECT_EQ(PickDefaultReader({picc}), 0);
  EXPECT_EQ(PickDefaultReader({}), -1);
}

TEST(PcscErrorTextTest, MapsTheKnownCodesAndShowsOthersInHex) {
  EXPECT_EQ(PcscErrorText(kScardEServiceStopped),
            "El servicio de tarjetas (pcscd) está detenido: inícielo con 'sudo systemctl start pcscd'.");
  EXPECT_EQ(PcscErrorText(kScardEUnknownReader), "Lector no disponible.");
  // The constant is too large for a positive int32_t and turns negative in the cast, yet the text
  // must show its 32 bits unsigned. Small codes are padded to eight digits, as 0x2A is below.
  EXPECT_EQ(PcscErrorText(static_cast<int32_t>(0x80100017U)),
            "Error del servicio de tarjetas (PC/SC), código 0x80100017");
  EXPECT_EQ(PcscErrorText(0x2A), "Error del servicio de tarjetas (PC/SC), código 0x0000002A");
  EXPECT_EQ(CardErrorText(kScardESharingViolation), "Lector ocupado por otra aplicación.");
  EXPECT_EQ(CardErrorText(kScardWUnpoweredCard), CardErrorText(kScardWUnresponsiveCard));
  EXPECT_EQ(CardErrorText(kScardEUnknownReader), "Lector no disponible.");
}

}  // namespace
