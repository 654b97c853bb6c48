#include "certs/cert_record.h"

#include <gtest/gtest.h>

#include <ctime>

#include "certs/pkcs12.h"

namespace {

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

const int64_t kFuture = std::time(nullptr) + 86400 * 365;
constexpr int64_t kPast = 1000;

TEST(OriginName, KnownOriginsAndEverythingElse) {
  EXPECT_EQ(OriginName(CertOrigin::Dnie), "DNIe");
  EXPECT_EQ(OriginName(static_cast<CertOrigin>(3)), "PKCS#12");
  for (int32_t other : {1, 2, 4}) EXPECT_EQ(OriginName(static_cast<CertOrigin>(other)), "?");
  EXPECT_EQ(OriginName(static_cast<CertOrigin>(-1)), "?");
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
  EXPECT_EQ(Labels(records),
            (std::vector<std::string>{"dnie A", "dnie B", "pfx valid", "pfx no end",
                                      "dnie expired", "pfx expired"}));
}

TEST(SortCertRecords, AnExpiredCardCertificateComesAfterAValidFile) {
  std::vector<CertRecord> records = {Record(CertOrigin::Dnie, kPast, "dnie"),
                                     Record(CertOrigin::Pkcs12, kFuture, "pfx")};
  SortCertRecords(records);
  EXPECT_EQ(records.front().label, "pfx");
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
  EXPECT_EQ(Labels(records), (std::vector<std::string>{"card", "card again",
                                                       "file same as card", "file other"}));
  EXPECT_EQ(DuplicateKey(records[3]), "CN=CA|02");
}

TEST(IsUsableRecord, NeedsAParsedCertificateWithItsDer) {
  CertRecord record = Record(CertOrigin::Pkcs12, kFuture, "x");
  EXPECT_TRUE(IsUsableRecord(record));
  record.cert.der.clear();
  EXPECT_FALSE(IsUsableRecord(record));
  record = Record(CertOrigin::Pkcs12, kFuture, "x");
  record.cert.valid = false;
  EXPECT_FALSE(IsUsableRecord(record));
}

TEST(Pkcs12Commands, QuotedPathsPasswordOnlyThroughAFileAndLegacyRetry) {
  const std::string p12 = "/tmp/my file's.pfx";
  EXPECT_EQ(Pkcs12ListCommand(p12, "/t/a.pass", false),
            "openssl pkcs12 -in '/tmp/my file'\\''s.pfx' -passin file:'/t/a.pass' -nokeys "
            "-clcerts 2>/dev/null");
  EXPECT_EQ(Pkcs12ListCommand(p12, "/t/a.pass", true),
            "openssl pkcs12 -in '/tmp/my file'\\''s.pfx' -passin file:'/t/a.pass' -nokeys "
            "-clcerts -legacy 2>/dev/null");
  EXPECT_EQ(Pkcs12KeyCommand(p12, "/t/a.pass", "/t/b.key", true),
            "openssl pkcs12 -in '/tmp/my file'\\''s.pfx' -passin file:'/t/a.pass' -nocerts "
            "-nodes -out '/t/b.key' -legacy >/dev/null 2>&1");
  EXPECT_EQ(DgstSignCommand("/t/b.key", "/t/c.sig", "/t/d.msg"),
            "openssl dgst -sha256 -sign '/t/b.key' -out '/t/c.sig' '/t/d.msg' >/dev/null 2>&1");
}

}  // namespace
