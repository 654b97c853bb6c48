// SPDX-License-Identifier: GPL-3.0-or-later
// Discovery and the dispatch with the emulated card behind the real pcscd.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/shell.h"
#include "base/temp_files.h"
#include "certs/discovery.h"
#include "crypto/rsa.h"
#include "tests/fakes/card_emulated_card.h"

namespace {

class DiscoveryCardTest : public ::testing::Test {
 protected:
  void SetUp() override { SELLORA_REQUIRE_PCSCD(); }
  EmulatedCard card;
  std::string status;
};

TEST_F(DiscoveryCardTest, ACardWithOnlyCaCertificatesOffersNothingToSignWith) {
  // Start returns an error text, so an empty one means that the card is running.
  ASSERT_EQ(card.Start({2, false, "3BDC18FF8191FE1FC38073C821136605036351000250", {"--only-ca"}}), "");
  EXPECT_TRUE(DiscoverCertificates(SignerSettings{}, status).empty());
  // The card was read and its CA certificates left out, hence a count of zero and not the wording
  // for a missing reader.
  EXPECT_EQ(status, "DNIe: 0 de firma");
}

TEST_F(DiscoveryCardTest, CardAndPkcs12WithTheSameCertificateBothStayAndTheCardRecordSigns) {
  ASSERT_EQ(card.Start({3, true, "3B8F800180738421E0", {}}), "");
  // The space in the name checks the quoting here and, later, the label and the opening of the
  // file.
  const std::string p12 = PrivateTempDirectory() + "/mi firma.p12";
  const std::string keys = CardFilesDir();
  ASSERT_EQ(std::system(("openssl pkcs12 -export -in " + ShellQuote(keys + "/sign.pem") + " -inkey " +
                         ShellQuote(keys + "/sign.key") + " -passout pass:clave -out " + ShellQuote(p12))
                            .c_str()),
            0);
  // The fields are reader, PIN, file path and file password, in that order. The PIN stays empty
  // because listing certificates does not need it; it is filled in only before signing.
  SignerSettings settings{card.Reader(), "", p12, "clave"};
  const std::vector<CertRecord> records = DiscoverCertificates(settings, status);
  EXPECT_EQ(status, "DNIe: 2 de firma | Fichero de certificado: 1 certificado(s) del fichero");
  // Two from the card and one from the file. The file holds the card's signing certificate, as the
  // equal serials below show, and is listed all the same.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].label, "DNIe · PEÑA MUÑOZ, JOSÉ ÁNGEL (FIRMA)");
  EXPECT_EQ(records[0].readerName, card.Reader());
  EXPECT_TRUE(records[0].hasPrivateKey);
  EXPECT_EQ(records[1].label, "DNIe · PEÑA MUÑOZ, JOSÉ ÁNGEL (AUTENTICACIÓN)");
  EXPECT_EQ(records[2].label, "PFX · mi firma.p12");
  EXPECT_EQ(records[2].origin, CertOrigin::Pkcs12);
  EXPECT_EQ(records[2].cert.serialHex, records[0].cert.serialHex);

  settings.pin = "1234";
  Bytes signature;
  std::string error;
  const Bytes data = {'d', 'a', 't', 'a'};
  ASSERT_TRUE(SignWithRecord(records[0], settings, data, signature, error)) << error;
  Bytes modulus, exponent;
  // The key comes from the listed certificate itself, so the check proves that the record and the
  // key that signed belong together.
  ASSERT_TRUE(ExtractRsaPublicKey(records[0].cert.der, modulus, exponent));
  EXPECT_TRUE(RsaVerifySha256(modulus, exponent, signature, data));
  EXPECT_EQ(error, "");
}

}  // namespace
