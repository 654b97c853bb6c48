// SPDX-License-Identifier: GPL-3.0-or-later
// The signing dispatch's refusals and its messages for every origin.
#include <gtest/gtest.h>

#include "certs/dispatch.h"
#include "tests/fakes/card_fake_pcsc.h"

namespace {

// Has just enough to pass the usability check. The two DER bytes are an empty sequence with no key
// in it, so these records suit refusals and not real signatures.
CertRecord UsableRecord(CertOrigin origin) {
  CertRecord record;
  record.origin = origin;
  record.cert.valid = true;
  record.cert.der = {0x30, 0x00};
  record.readerName = "Lector";
  return record;
}

struct Outcome {
  bool ok;
  Bytes signature;
  std::string error;
};

Outcome Sign(const CertRecord& record, const SignerSettings& settings, const Bytes& data = {1, 2, 3}) {
  // The outputs start with leftovers, so a refusal that forgot to empty the signature or to
  // replace the error would show.
  Outcome out{false, {9}, "old"};
  out.ok = SignWithRecord(record, settings, data, out.signature, out.error);
  return out;
}

TEST(DispatchTest, RefusesBeforeAnySignerIsAsked) {
  SignerSettings settings;
  settings.pin = "1234";
  // The record and the PIN are fine here, so only the empty data can be the reason.
  const Outcome noData = Sign(UsableRecord(CertOrigin::Dnie), settings, {});
  EXPECT_EQ(noData.error, "No hay datos que firmar.");
  CertRecord unparsed = UsableRecord(CertOrigin::Pkcs12);
  unparsed.cert.valid = false;
  EXPECT_EQ(Sign(unparsed, settings).error, "El certificado elegido no es válido.");
  CertRecord noDer = UsableRecord(CertOrigin::Pkcs12);
  noDer.cert.der.clear();
  EXPECT_EQ(Sign(noDer, settings).error, "El certificado elegido no es válido.");
  // The PIN is removed only now. The cases above had one, so their messages could not come from a
  // missing PIN.
  settings.pin.clear();
  EXPECT_EQ(Sign(UsableRecord(CertOrigin::Dnie), settings).error, "Se necesita el PIN de firma del DNIe.");
  for (const Outcome& out : {noData, Sign(unparsed, settings)}) {
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.signature.empty());
  }
}

TEST(DispatchTest, MessagesOfTheSignersThatCannotSign) {
  SignerSettings settings;
  const std::pair<CertOrigin, std::string> cases[] = {
      {CertOrigin::Pkcs12, "no se indicó la ruta del fichero de certificado."},
      {static_cast<CertOrigin>(7), "Origen de certificado desconocido."},
  };
  for (const auto& [origin, message] : cases) {
    const Outcome out = Sign(UsableRecord(origin), settings);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.signature.empty());
    EXPECT_EQ(out.error, message);
  }
}

TEST(DispatchTest, TheCardsReasonPassesThroughUnchanged) {
  FakePcscState& pcsc = InstallFakePcsc();
  pcsc.connectResult = SCARD_E_NO_SMARTCARD;
  SignerSettings settings;
  settings.pin = "1234";
  std::string error;
  // The fake is global and is put back on the last line. The checks in between do not leave the
  // test when they fail, so that line is reached.
  const Bytes signature = RunSignerCallback(UsableRecord(CertOrigin::Dnie), settings, {1}, error);
  EXPECT_TRUE(signature.empty());
  EXPECT_EQ(error, "No hay tarjeta en el lector. Acerque el DNIe y pulse Actualizar.");
  RestoreRealPcsc();
}

TEST(DispatchTest, WipingSecretsKeepsTheRestOfTheSettings) {
  // Only the second and fourth fields, the PIN and the file password, are emptied. Reader and path
  // must survive so that the same settings can be used again.
  SignerSettings settings{"Lector", "1234", "/a/b.pfx", "secreto"};
  WipeSignerSecrets(settings);
  EXPECT_EQ(settings.pin, "");
  EXPECT_EQ(settings.p12Password, "");
  EXPECT_EQ(settings.reader, "Lector");
  EXPECT_EQ(settings.p12Path, "/a/b.pfx");
}

}  // namespace
