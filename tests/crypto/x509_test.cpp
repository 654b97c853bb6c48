// SPDX-License-Identifier: GPL-3.0-or-later
// Parser behaviour on hand-made DER; certificates made by openssl are in
// x509_tooltest.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "crypto/hex.h"
#include "crypto/x509.h"
#include "tests/crypto/der_build.h"

namespace {

// Builds names, times and whole certificates as DER by hand and checks what the parser makes of
// them, both where it must refuse and where it must be lenient. The certificate tests start from a
// CertParts, replace the fields they are about and let BuildCertificate encode the rest from its
// defaults. After the parser's own tests come the search for a certificate among other bytes, the
// extraction of the RSA key, and the expiry and role texts.
constexpr uint8_t kUtf8 = 0x0C, kPrintable = 0x13, kUniversal = 28, kBmp = 30;

// ParseName takes the content of the outer SEQUENCE without its header, so the header is read off
// first.
std::vector<NameAttribute> NameOf(const Bytes& nameSequence) {
  size_t pos = 0;
  DerTlv outer;
  EXPECT_TRUE(ReadTlv(nameSequence.data(), nameSequence.size(), pos, outer));
  return ParseName(outer.content, static_cast<size_t>(outer.length));
}

TEST(ParseName, AttributeValuesAndTypes) {
  const Bytes name = Seq({
      Rdn("550406", kPrintable, Text("ES")),
      Rdn("550403", kBmp,
          HexDecode("00D1"
                    "0061"
                    "0000")),                          // Ña, the zero unit skipped
      Rdn("550403", kUniversal, HexDecode("000000")),  // shorter than one unit
      Rdn("55040B", kUniversal,
          HexDecode("0001F600"
                    "00000041"
                    "0000")),
      Rdn("550461", kUtf8, Text("x")),
      Rdn("2B0601040182371402030405060708", kUtf8, Text("long")),
      Set({Seq({Oid("55040A"), Tlv(kUtf8, Text("Uno"))}), Seq({Oid("55042A"), Tlv(kUtf8, Text("Dos"))})}),
      Tlv(0x04, Text("not a set")),
      Set({Seq({Tlv(0x02, {1}), Tlv(kUtf8, Text("no oid"))}), Seq({Oid("550403")})}),
  });
  const auto attrs = NameOf(name);
  // Six sets of one attribute and one set of two give eight. The OCTET STRING adds nothing, nor
  // does the last set, whose pairs lack an OID or a value.
  ASSERT_EQ(attrs.size(), 8u);
  EXPECT_EQ(attrs[0].type, "C");
  // U+00D1 becomes C3 91 in UTF-8. The literal is split because a hex escape takes in every hex
  // digit after it, and the letter a is one.
  EXPECT_EQ(attrs[1].value,
            "\xC3\x91"
            "a");
  EXPECT_EQ(attrs[2].value, "");
  // The units are four bytes here: 0001F600 becomes F0 9F 98 80 and 00000041 becomes A, while the
  // two bytes left over are too few for a unit and are dropped.
  EXPECT_EQ(attrs[3].value,
            "\xF0\x9F\x98\x80"
            "A");
  // A type without a short name is shown as the hex of its encoded bytes, not as dotted numbers.
  EXPECT_EQ(attrs[4].type, "OID.55.04.61");
  EXPECT_EQ(attrs[5].type, "OID.2B.06.01.04.01.82.37.14.02.03.04.05");  // first 12 bytes
  EXPECT_EQ(attrs[6].type, "O");
  EXPECT_EQ(attrs[7].type, "GIVENNAME");
  EXPECT_EQ(JoinName({attrs[6], attrs[7]}), "O=Uno, GIVENNAME=Dos");
}

TEST(ParseName, CommonNameIsTheFirstNonEmptyCn) {
  EXPECT_EQ(CommonName(NameOf(Seq({Cn(""), Rdn("550406", kPrintable, Text("ES")), Cn("Segundo")}))),
            "Segundo");
  // Without a CN the result is empty; no other attribute takes its place.
  EXPECT_EQ(CommonName(NameOf(Seq({Rdn("550406", kPrintable, Text("ES"))}))), "");
}

// expected is in seconds since 1970-01-01 UTC, and 0 doubles as the answer for a time that cannot
// be read.
struct TimeCase {
  uint8_t tag;
  const char* text;
  int64_t expected;
};

TEST(ParseTime, UtcAndGeneralizedTimes) {
  // Two-digit years split at 50: 49 is 2049 and 50 is 1950. A differential is subtracted from the
  // written time, so 12:00 at +0130 is 10:30 UTC, 1735689600 + 37800 = 1735727400.
  const TimeCase cases[] = {
      {23, "250101000000Z", 1735689600},  // 2025-01-01
      {23, "491231235959Z", 2524607999},  // 2049
      {23, "500101000000Z", -631152000},  // 1950
      {23, "251301000000Z", 0},           // month 13
      {23, "250100000000Z", 0},           // day 0
      {23, "250230000000Z", 1740873600},  // 30 February counts into March (2025-03-02)
      {23, "2501011230Z", 1735689600},    // 11 characters: no time read at all
      {23, "250101123456Z", 1735734896},
      {23, "25010112", 0},                               // shorter than 10
      {23, "XX0101000000Z", 0},                          // unreadable year
      {23, "2501011a3456Z", 1735689600 + 34 * 60 + 56},  // unreadable hour stays 0
      {24, "20500101000000Z", 2524608000},
      {24, "205001011230Z", 2524653000},  // no seconds
      {24, "20500101", 0},
      {23, "250101120000+0130", 1735727400},  // differentials give UTC
      {23, "250101120000-0200", 1735740000},
      {24, "20250101120000+0100", 1735729200},
      {23, "", 0},
      {0x04, "250101000000Z", 0},
  };
  for (const TimeCase& c : cases) {
    // The text is wrapped in its tag because ParseTime judges the tag as well: the last case has a
    // readable time under tag 0x04 and still gives 0.
    const Bytes der = Tlv(c.tag, Text(c.text));
    size_t pos = 0;
    DerTlv tlv;
    ASSERT_TRUE(ReadTlv(der.data(), der.size(), pos, tlv));
    EXPECT_EQ(ParseTime(tlv), c.expected) << c.text;
  }
}

TEST(ParseCertificate, ReadsTheFields) {
  CertParts parts;
  parts.serial = HexDecode("00C301");
  parts.subject = Seq({Rdn("550406", kPrintable, Text("ES")), Cn("Ana Pérez")});
  Bytes der = BuildCertificate(parts);
  // Taken before the extra bytes are added, so that info.der can be compared with the certificate
  // alone.
  const size_t certSize = der.size();
  der.insert(der.end(), {0xDE, 0xAD});  // bytes after the certificate are not kept
  CertInfo info;
  ASSERT_TRUE(ParseCertificate(der, info));
  EXPECT_TRUE(info.valid);
  EXPECT_EQ(info.serialHex, "00C301");
  EXPECT_EQ(info.subjectDn, "C=ES, CN=Ana Pérez");
  EXPECT_EQ(info.subjectName, "Ana Pérez");
  // The issuer and both times were not set above; they come from the defaults in CertParts.
  EXPECT_EQ(info.issuerDn, "CN=Emisor de pruebas");
  EXPECT_EQ(info.issuerName, "Emisor de pruebas");
  EXPECT_EQ(info.notBefore, 1735689600);
  EXPECT_EQ(info.notAfter, 2051222400);
  EXPECT_EQ(info.der, Bytes(der.begin(), der.begin() + certSize));
  EXPECT_FALSE(info.isCa);
  EXPECT_FALSE(info.nonRepudiation);
}

TEST(ParseCertificate, NamesWithoutCommonName) {
  CertParts parts;
  parts.subject = Seq({Rdn("550406", kPrintable, Text("ES")), Rdn("55040A", kUtf8, Text("Sin CN"))});
  parts.issuer = Seq({Rdn("55040A", kUtf8, Text("Raiz"))});
  CertInfo info;
  ASSERT_TRUE(ParseCertificate(BuildCertificate(parts), info));
  // The subject name falls back to the full DN when there is no CN, but the issuer name stays
  // empty.
  EXPECT_EQ(info.subjectName, "C=ES, O=Sin CN");
  EXPECT_EQ(info.issuerName, "");
}

TEST(ParseCertificate, ValidityWithOneTimeLeavesBothUnknown) {
  CertParts parts;
  // This time is readable by itself, yet notBefore stays 0 as well: the two are taken as a pair,
  // and a missing one does not make the certificate fail.
  parts.validity = Seq({Tlv(23, Text("250101000000Z"))});
  CertInfo info;
  ASSERT_TRUE(ParseCertificate(BuildCertificate(parts), info));
  EXPECT_EQ(info.notBefore, 0);
  EXPECT_EQ(info.notAfter, 0);
}

struct ExtensionCase {
  const char* what;
  Bytes extensions;
  bool isCa, nonRepudiation;
};

TEST(ParseCertificate, BasicConstraintsAndKeyUsage) {
  const std::string bc = "551D13", ku = "551D0F";
  // The first byte of a key usage BIT STRING counts the unused low bits; digitalSignature is 0x80
  // and nonRepudiation 0x40 in the next byte. So 06 40 has two bits with the second set, while 07
  // C0 has one bit only and its 0x40 does not count. For cA, 0x01 is taken as true just like 0xFF.
  const ExtensionCase cases[] = {
      {"CA", Seq({Extension(bc, true, Seq({Tlv(0x01, {0xFF})}))}), true, false},
      {"CA not critical", Seq({Extension(bc, false, Seq({Tlv(0x01, {0xFF})}))}), true, false},
      {"cA absent", Seq({Extension(bc, true, Seq({}))}), false, false},
      {"cA FALSE", Seq({Extension(bc, true, Seq({Tlv(0x01, {0x00})}))}), false, false},
      {"nonRepudiation alone", Seq({Extension(ku, true, Tlv(0x03, {0x06, 0x40}))}), false, true},
      {"two bits", Seq({Extension(ku, true, Tlv(0x03, {0x00, 0xC0}))}), false, true},
      {"digitalSignature alone", Seq({Extension(ku, true, Tlv(0x03, {0x07, 0x80}))}), false, false},
      {"one-bit string", Seq({Extension(ku, false, Tlv(0x03, {0x07, 0xC0}))}), false, false},
      {"both, after an unknown one",
       Seq({Extension("2B0601", false, Tlv(0x03, {0x00, 0xFF})), Extension(ku, true, Tlv(0x03, {0x05, 0x60})),
            Extension(bc, true, Seq({Tlv(0x01, {0x01}), Tlv(0x02, {0})}))}),
       true, true},
  };
  for (const ExtensionCase& c : cases) {
    CertParts parts;
    parts.extensions = c.extensions;
    CertInfo info;
    ASSERT_TRUE(ParseCertificate(BuildCertificate(parts), info)) << c.what;
    EXPECT_EQ(info.isCa, c.isCa) << c.what;
    EXPECT_EQ(info.nonRepudiation, c.nonRepudiation) << c.what;
  }
}

TEST(ParseCertificate, RejectsBrokenStructure) {
  CertParts noSubject;
  noSubject.subject = Seq({});
  CertParts noSerial;
  noSerial.serial.clear();
  Bytes good = BuildCertificate(CertParts{});
  Bytes wrongOuter = good;
  wrongOuter[0] = 0x31;
  // The outer header now promises ten bytes more than there are.
  Bytes truncated(good.begin(), good.end() - 10);
  const Bytes inputs[] = {BuildCertificate(noSubject), wrongOuter, truncated,
                          Bytes(good.begin(), good.begin() + 63)};
  for (const Bytes& input : inputs) {
    CertInfo info;
    EXPECT_FALSE(ParseCertificate(input, info));
    EXPECT_FALSE(info.valid);
    EXPECT_TRUE(info.der.empty());
  }
  CertInfo info;
  // A null pointer with a non-zero length must be refused before anything is read.
  EXPECT_FALSE(ParseCertificate(nullptr, 100, info));
  // An empty serial is still an INTEGER element: accepted, as the parser is lenient.
  EXPECT_TRUE(ParseCertificate(BuildCertificate(noSerial), info));
  EXPECT_EQ(info.serialHex, "");
}

TEST(FindCertificate, FindsTheCertificateAmongOtherBytes) {
  const Bytes cert = BuildCertificate(CertParts{});
  Bytes framed = Cat({Bytes(20, 0x30), cert, Bytes(37, 0x00)});
  // Offset 0 now reads 30 81 30, a SEQUENCE of 48 bytes with a long-form length, and offsets 2 to
  // 19 read 30 30, also 48 bytes. The search has to move past all of these to reach the
  // certificate at offset 20.
  framed[1] = 0x81;  // a header that starts like a SEQUENCE but is none
  CertInfo info;
  ASSERT_TRUE(FindCertificate(framed, info));
  EXPECT_EQ(info.der, cert);
  EXPECT_FALSE(FindCertificate(Bytes(cert.begin(), cert.begin() + 40), info));
  EXPECT_FALSE(FindCertificate({}, info));
  EXPECT_FALSE(FindCertificate(Bytes(500, 0x30), info));
  // info still held the certificate found above, so this shows that a failed search clears the
  // flag.
  EXPECT_FALSE(info.valid);
}

TEST(FindCertificate, FindsLargeCertificatesBehindAHeader) {
  CertParts parts;
  parts.subject = Seq({Rdn("55040B", kUtf8, Text(std::string(9000, 'u'))), Cn("Grande")});
  const Bytes cert = BuildCertificate(parts);
  // Guards the test itself: the long 55040B value has to push the certificate past 8192 bytes, or
  // the large case is not covered.
  ASSERT_GT(cert.size(), 8192u);
  CertInfo info;
  ASSERT_TRUE(FindCertificate(Cat({HexDecode("0102030405"), cert}), info));
  EXPECT_EQ(info.subjectName, "Grande");
  EXPECT_EQ(info.der, cert);
}

TEST(ExtractRsaPublicKey, ModulusAndExponentWithoutLeadingZeros) {
  // The outputs start non-empty, so the exact comparisons below also show that old content is
  // replaced and not appended to.
  Bytes modulus{1}, exponent{1};
  ASSERT_TRUE(ExtractRsaPublicKey(BuildCertificate(CertParts{}), modulus, exponent));
  EXPECT_EQ(HexEncode(modulus), "C5A1B2C3D4E5F607");
  EXPECT_EQ(HexEncode(exponent), "010001");

  CertParts ec;  // id-ecPublicKey, prime256v1, an uncompressed point
  ec.keyInfo = Seq({Seq({Oid("2A8648CE3D0201"), Oid("2A8648CE3D030107")}),
                    Tlv(0x03, Cat({Bytes{0x00, 0x04}, Bytes(64, 0x11)}))});
  CertInfo info;
  const Bytes ecCert = BuildCertificate(ec);
  // The certificate itself is acceptable; it is only the extraction of an RSA key that fails, and
  // it empties the values left from the call above.
  EXPECT_TRUE(ParseCertificate(ecCert, info));
  EXPECT_FALSE(ExtractRsaPublicKey(ecCert, modulus, exponent));
  EXPECT_TRUE(modulus.empty());
  EXPECT_TRUE(exponent.empty());
  EXPECT_FALSE(ExtractRsaPublicKey(Bytes(63, 0x30), modulus, exponent));
}

TEST(CertInfoText, ExpiryAndRoleLabels) {
  CertInfo info;
  EXPECT_EQ(FormatExpiry(info), "--/--/-------- --:--:--");
  info.valid = true;
  EXPECT_FALSE(IsExpired(info));  // notAfter 0: unknown, not expired
  info.notAfter = 1;
  EXPECT_TRUE(IsExpired(info));
  info.notAfter = std::time(nullptr) + 3600;
  EXPECT_FALSE(IsExpired(info));
  // The same notAfter of 1 counted as expired while valid was true; without it the time means
  // nothing and the answer is false.
  info.valid = false;
  info.notAfter = 1;
  EXPECT_FALSE(IsExpired(info));

  const char* oldTz = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string savedTz = oldTz ? oldTz : "";
  // The text is in local time with the zone's name, so the zone is fixed for this one comparison
  // and put back afterwards for tests that run later in the same process.
  setenv("TZ", "UTC", 1);
  tzset();
  info.notAfter = 1735734896;  // 2025-01-01 12:34:56 UTC
  EXPECT_EQ(FormatExpiry(info), "01/01/2025 12:34:56 UTC");
  // An unset TZ is restored as unset, because an empty one means UTC rather than the system's
  // zone.
  if (oldTz)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();

  CertInfo ca;
  ca.isCa = true;
  ca.nonRepudiation = true;
  CertInfo signing;
  signing.nonRepudiation = true;
  // Being a CA outranks nonRepudiation and ignores the name passed in. A signing certificate shows
  // that name, or a fixed text when it is empty.
  EXPECT_EQ(CertRoleLabel(ca, "Nombre"), "Certificado CA emisor");
  EXPECT_EQ(CertRoleLabel(signing, "Nombre"), "Nombre");
  EXPECT_EQ(CertRoleLabel(signing, ""), "Firma electrónica (DNIe)");
  EXPECT_EQ(CertRoleLabel(CertInfo{}, ""), "Certificado DNIe");
}

}  // namespace
