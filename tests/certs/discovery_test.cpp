// SPDX-License-Identifier: GPL-3.0-or-later
// Discovery's status line and reader choice, with the fake PC/SC library.
#include <gtest/gtest.h>

#include "certs/discovery.h"
#include "tests/fakes/card_fake_pcsc.h"

namespace {

class DiscoveryTest : public ::testing::Test {
 protected:
  FakePcscState& pcsc = InstallFakePcsc();
  void TearDown() override { RestoreRealPcsc(); }
  SignerSettings settings;
  // Starts with a text of its own, so a call that failed to replace the status would be noticed.
  std::string status = "old text";
};

TEST_F(DiscoveryTest, NoReaderAndNoFile) {
  EXPECT_TRUE(DiscoverCertificates(settings, status).empty());
  EXPECT_EQ(status, "DNIe: sin lector");
  // Both ways of establishing a context fail here, for the system and for the user.
  pcsc.establishSystem = pcsc.establishUser = SCARD_E_NO_SERVICE;  // no pcscd: the same
  EXPECT_TRUE(DiscoverCertificates(settings, status).empty());
  EXPECT_EQ(status, "DNIe: sin lector");
}

TEST_F(DiscoveryTest, TheChosenReaderIsUsedEvenWhenNotListed) {
  pcsc.readers = MultiString({"Otro Smart Card"});
  // The connection error is the proof: it can only be reported if the chosen name was tried, not
  // replaced by the one reader in the list.
  pcsc.connectResult = SCARD_E_UNKNOWN_READER;
  settings.reader = "Mi lector";
  EXPECT_TRUE(DiscoverCertificates(settings, status).empty());
  EXPECT_EQ(status, "DNIe: ninguno (Lector no disponible.)");
}

TEST_F(DiscoveryTest, WithoutAChoiceTheDefaultReaderIsRead) {
  // The contactless reader is listed first, yet the default is the one with Smart Card in its
  // name, so the choice does not simply follow the list.
  pcsc.readers = MultiString({"Lector PICC 00 00", "Lector Smart Card 00 00"});
  pcsc.connectResult = SCARD_E_NO_SMARTCARD;
  DiscoverCertificates(settings, status);
  EXPECT_EQ(status, "DNIe: ninguno (No hay tarjeta en el lector. Acerque el DNIe y pulse Actualizar.)");
  pcsc.connectResult = SCARD_S_SUCCESS;
  DiscoverCertificates(settings, status);
  EXPECT_EQ(pcsc.connectedReader, "Lector Smart Card 00 00");
  // The counters show that reading the card gave back both its connection and its context.
  EXPECT_EQ(pcsc.openCards, 0);
  EXPECT_EQ(pcsc.openContexts, 0);
}

TEST_F(DiscoveryTest, AMissingPkcs12FileOnlyShapesItsOwnPart) {
  settings.p12Path = "/no/existe/firma.pfx";
  EXPECT_TRUE(DiscoverCertificates(settings, status).empty());
  // Each source writes its own part, joined by a bar, so a missing file leaves the card's part as
  // it was.
  EXPECT_EQ(status, "DNIe: sin lector | Fichero de certificado: no existe el fichero /no/existe/firma.pfx");
}

TEST(PathFileNameTest, AfterTheLastSlashOrBackslash) {
  EXPECT_EQ(PathFileName("C:\\certs\\firma.pfx"), "firma.pfx");
  EXPECT_EQ(PathFileName("/home/ana/claves/firma.p12"), "firma.p12");
  EXPECT_EQ(PathFileName("firma.pfx"), "firma.pfx");
  // A path that ends in a slash has no file name, and the result is empty, not the directory.
  EXPECT_EQ(PathFileName("dir/"), "");
}

}  // namespace
