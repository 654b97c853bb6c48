// SPDX-License-Identifier: GPL-3.0-or-later
#include "certs/cert_record.h"

#include <gtest/gtest.h>

#include <ctime>

#include "certs/pkcs12.h"

namespace {

// Records made with the default serial share issuer and serial and so count as the same
// certificate. A test that needs a different one passes another serial. The single DER byte only
// keeps the record from being unusable for lack of DER.
CertRecord Record(CertOrigin origin, int64_t notAfter, const std::string& label,
                  const std::string& serial = "01") {
  CertRecord record;
  record.origin = origin;
  record.label = label;
  record.cert.valid = true;
  record.cert.der = {0x30};
  record.cert.notAfter = notAfter;
  record.cert.issuerDn = "CN=CA";
  record.cert.serialHex = serial;
  return record;
}

std::vector<std::string> Labels(const std::vector<CertRecord>& records) {
  std::vector<std::string> labels;
  for (const CertRecord& r : records) labels.push_back(r.label);
  return labels;
}

// One year ahead of the moment the tests run, so the records do not expire as the calendar moves
// on.
const int64_t kFuture = std::time(nullptr) + 86400 * 365;
// Long past but not 0, since 0 means that the end of validity is unknown.
constexpr int64_t kPast = 1000;

TEST(OriginName, KnownOriginsAndEverythingElse) {
  EXPECT_EQ(OriginName(CertOrigin::Dnie), "DNIe");
  EXPECT_EQ(OriginName(static_cast<CertOrigin>(3)), "PKCS#12");
  EXPECT_EQ(OriginName(CertOrigin::Token), "Token");
  EXPECT_EQ(OriginName(CertOrigin::Nss), "Navegador");
  // These numbers have no name, and neither does a negative one: the answer is a question mark,
  // not a failure.
  for (int32_t other : {1, 2, 6}) EXPECT_EQ(OriginName(static_cast<CertOrigin>(other)), "?");
  EXPECT_EQ(OriginName(static_cast<CertOrigin>(-1)), "?");
}

// Token and browser records say which token or profile, and carry the
// identifier "firmar --certificado" takes; a token record of a card our DNIe
// path read is dropped, a PKCS#12 one stays.
TEST(OriginText, TokensAndProfilesAreNamedAndCardsListedOnce) {
  CertRecord token = Record(CertOrigin::Token, kFuture, "token");
  token.tokenPlace.tokenLabel = "Colegio";
  // The key identifier appears as hex after the token label, so 0A FF becomes 0AFF.
  token.tokenPlace.keyId = {0x0A, 0xFF};
  CertRecord nss = Record(CertOrigin::Nss, kFuture, "nss");
  // The trailing slash must not leave the profile name empty: the last non-empty part of the path
  // is used, both in the text and in the identifier.
  nss.tokenPlace.nssDirectory = "/home/ana/.mozilla/firefox/x1.default-release/";
  nss.nickname = "Ana Pérez";
  EXPECT_EQ(OriginText(token), "Token: Colegio");
  EXPECT_EQ(RecordIdentifier(token), "token:Colegio/0AFF");
  EXPECT_EQ(OriginText(nss), "Navegador: x1.default-release");
  EXPECT_EQ(RecordIdentifier(nss), "nss:x1.default-release/Ana Pérez");
  // A card record has no identifier, and the empty text says so.
  EXPECT_EQ(RecordIdentifier(Record(CertOrigin::Dnie, kFuture, "dnie")), "");

  CertRecord card = Record(CertOrigin::Dnie, kFuture, "card");
  card.cert.issuerDn = "CN=AC";
  card.cert.serialHex = "01";
  CertRecord sameOnToken = token;
  sameOnToken.cert.issuerDn = "CN=AC";
  sameOnToken.cert.serialHex = "01";
  CertRecord sameInFile = Record(CertOrigin::Pkcs12, kFuture, "file");
  sameInFile.cert.issuerDn = "CN=AC";
  sameInFile.cert.serialHex = "01";
  // The token record comes first on purpose. It is dropped although the card record follows it, so
  // a removal that merely kept the first of two equals would fail here.
  std::vector<CertRecord> records = {sameOnToken, card, sameInFile};
  RemoveDuplicateRecords(records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].origin, CertOrigin::Dnie);
  EXPECT_EQ(records[1].origin, CertOrigin::Pkcs12);
}

TEST(SortCertRecords, ValidBeforeExpiredThenByOriginKeepingDiscoveryOrder) {
  std::vector<CertRecord> records = {
      Record(CertOrigin::Dnie, kPast, "dnie expired"),
      Record(CertOrigin::Pkcs12, kFuture, "pfx valid"),
      Record(CertOrigin::Dnie, kFuture, "dnie A"),
      Record(CertOrigin::Pkcs12, 0, "pfx no end"),  // unknown end of validity: not expired
      Record(CertOrigin::Dnie, kFuture, "dnie B"),
      Record(CertOrigin::Pkcs12, kPast, "pfx expired"),
  };
  SortCertRecords(records);
  // Expired records go last whatever their origin. Within each half the card comes before the
  // file, and equal records keep their order: dnie A was found before dnie B, and pfx valid before
  // pfx no end.
  EXPECT_EQ(Labels(records), (std::vector<std::string>{"dnie A", "dnie B", "pfx valid", "pfx no end",
                                                       "dnie expired", "pfx expired"}));
}

TEST(SortCertRecords, AnExpiredCardCertificateComesAfterAValidFile) {
  std::vector<CertRecord> records = {Record(CertOrigin::Dnie, kPast, "dnie"),
                                     Record(CertOrigin::Pkcs12, kFuture, "pfx")};
  SortCertRecords(records);
  EXPECT_EQ(records.front().label, "pfx");
  // After sorting, the expired card record is at index 1 and must not count as less than the valid
  // file at index 0, although its origin ranks first.
  EXPECT_FALSE(CertRecordLess(records[1], records[0]));
}

TEST(RemoveDuplicateRecords, FirstOfEqualFileCertificatesStaysCardRecordsAlways) {
  std::vector<CertRecord> records = {
      Record(CertOrigin::Dnie, kFuture, "card", "01"),
      Record(CertOrigin::Dnie, kFuture, "card again", "01"),
      Record(CertOrigin::Pkcs12, kFuture, "file same as card", "01"),
      Record(CertOrigin::Pkcs12, kFuture, "file duplicate", "01"),
      Record(CertOrigin::Pkcs12, kFuture, "file other", "02"),
  };
  RemoveDuplicateRecords(records);
  // Card records are kept even when equal to each other, and they do not displace a file record
  // with the same key. Only the second file record with serial 01 goes.
  EXPECT_EQ(Labels(records),
            (std::vector<std::string>{"card", "card again", "file same as card", "file other"}));
  // Index 3 is the file with serial 02 once the duplicate is gone. The key joins issuer and serial
  // with a bar.
  EXPECT_EQ(DuplicateKey(records[3]), "CN=CA|02");
}

TEST(IsUsableRecord, NeedsAParsedCertificateWithItsDer) {
  CertRecord record = Record(CertOrigin::Pkcs12, kFuture, "x");
  EXPECT_TRUE(IsUsableRecord(record));
  record.cert.der.clear();
  EXPECT_FALSE(IsUsableRecord(record));
  // Rebuilt from scratch so that the DER is present again and only the valid flag can cause the
  // refusal.
  record = Record(CertOrigin::Pkcs12, kFuture, "x");
  record.cert.valid = false;
  EXPECT_FALSE(IsUsableRecord(record));
}

// No shell: a path with spaces, quotes or a leading dash stays one argument;
// the password is only ever "fd:3"; no command names an output file.
TEST(Pkcs12Commands, PathIsOneArgumentPasswordOnlyThroughADescriptor) {
  using Args = std::vector<std::string>;
  const std::string p12 = "-my file's;$(x).pfx";
  // Listing leaves the private key out with -nokeys, while opening asks for it unencrypted with
  // -nodes. The second parameter only adds -legacy at the end.
  EXPECT_EQ(Pkcs12ListArgs(p12, false),
            (Args{"pkcs12", "-in", p12, "-passin", "fd:3", "-nokeys", "-clcerts"}));
  EXPECT_EQ(Pkcs12OpenArgs(p12, true), (Args{"pkcs12", "-in", p12, "-passin", "fd:3", "-nodes", "-legacy"}));
  // The key is read through descriptor 4, so neither its content nor the path of a key file
  // appears among the arguments.
  EXPECT_EQ(DgstSignArgs(), (Args{"dgst", "-sha256", "-sign", "/dev/fd/4"}));
}

}  // namespace
