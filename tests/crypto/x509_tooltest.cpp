// SPDX-License-Identifier: GPL-3.0-or-later
// Certificates made by the real openssl tool, read by our parser and compared
// field by field with what openssl itself prints about them.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "crypto/hex.h"
#include "crypto/pem.h"
#include "crypto/x509.h"
#include "tests/crypto/tool_support.h"

namespace {

const char kReqConfig[] = "[req]\ndistinguished_name = dn\nutf8 = yes\nstring_mask = utf8only\n[dn]\n";
// "pkix" allows PrintableString and BMPString only: accented names become BMP.
const char kReqBmpConfig[] = "[req]\ndistinguished_name = dn\nutf8 = yes\nstring_mask = pkix\n[dn]\n";

std::string Q(const std::string& s) { return ShellQuote(s); }

// The text is written just when no file of that name exists yet. After a change to the text, an
// old build tree keeps using the old file.
std::string ConfigFile(const std::string& name, const char* text) {
  return CachedFixture(name, [&](const std::string& out) { WriteFileText(out, text); });
}

// The certificates here that need an RSA key share this one, as generating it is slow; the file
// name states its size and exponent.
std::string RsaKey() {
  return CachedFixture("rsa2048e65537.key", [](const std::string& out) {
    RunTool("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out " + Q(out));
  });
}

std::string EcKey() {
  return CachedFixture("p256.key", [](const std::string& out) {
    RunTool("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + Q(out));
  });
}

// A self-signed certificate from `openssl req -x509`.
std::string ReqCert(const std::string& name, const std::string& key, const std::string& subject,
                    const std::string& extra, const char* config = kReqConfig) {
  // The two configs are told apart by their address, not their text. Each needs a file name of its
  // own because CachedFixture looks at the name alone.
  const std::string cnf = ConfigFile(std::string(config == kReqConfig ? "req" : "req-bmp") + ".cnf", config);
  return CachedFixture(name + ".pem", [&](const std::string& out) {
    RunTool("openssl req -x509 -config " + Q(cnf) + " -key " + Q(key) + " -days 30 -sha256 -subj " +
            Q(subject) + " " + extra + " -out " + Q(out));
  });
}

// A self-signed certificate with chosen dates, through `openssl ca`.
std::string CaCert(const std::string& name, const std::string& subject, const std::string& start,
                   const std::string& end) {
  return CachedFixture(name + ".pem", [&](const std::string& out) {
    const std::string dir = Scratch(".ca");
    RunTool("mkdir " + Q(dir) + " && touch " + Q(dir + "/index.txt") + " && echo 1000 > " +
            Q(dir + "/serial"));
    const std::string cnf = dir + "/ca.cnf";
    WriteFileText(cnf, "[ca]\ndefault_ca = d\n[d]\ndatabase = " + dir + "/index.txt\nnew_certs_dir = " + dir +
                           "\nserial = " + dir +
                           "/serial\ndefault_md = sha256\n"
                           "policy = p\nunique_subject = no\n[p]\ncommonName = supplied\n"
                           "countryName = optional\n");
    const std::string csr = dir + "/r.csr";
    RunTool("openssl req -new -config " + Q(ConfigFile("req.cnf", kReqConfig)) + " -key " + Q(RsaKey()) +
            " -subj " + Q(subject) + " -out " + Q(csr));
    RunTool("openssl ca -batch -notext -config " + Q(cnf) + " -selfsign -keyfile " + Q(RsaKey()) + " -in " +
            Q(csr) + " -startdate " + start + " -enddate " + end + " -out " + Q(out));
    RunTool("rm -rf " + Q(dir));
  });
}

std::string Print(const std::string& pem, const std::string& what) {
  return RunTool("openssl x509 -in " + Q(pem) + " -noout " + what);
}

int64_t OpensslDate(const std::string& pem, const std::string& field) {
  // "notAfter=2021-01-01 00:00:00Z"
  const std::string text = FieldOf(Print(pem, "-dates -dateopt iso_8601"), field);
  std::tm tm{};
  // The trailing "Z" is left unread. When the field is missing, FieldOf returns "<no notAfter>",
  // which does not match the format; the -1 then differs from the 0 that the parser uses for an
  // unknown time.
  if (!strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm)) return -1;
  // timegm reads the fields as UTC, so the result does not depend on the time zone of the machine.
  return static_cast<int64_t>(timegm(&tm));
}

// Openssl does the decoding here, which gives ParseAndCompare bytes that did not pass through
// PemBlocks.
Bytes DerOf(const std::string& pem) {
  const std::string der = Scratch(".der");
  RunTool("openssl x509 -in " + Q(pem) + " -outform DER -out " + Q(der));
  Bytes bytes = ReadFileBytes(der);
  std::remove(der.c_str());
  return bytes;
}

// Our parse of the PEM (through PemBlocks), checked against openssl's view.
CertInfo ParseAndCompare(const std::string& pem) {
  const auto blocks = PemBlocks(RunTool("cat " + Q(pem)), "CERTIFICATE");
  EXPECT_EQ(blocks.size(), 1u);
  CertInfo info;
  // EXPECT_EQ records a failure but does not return, so this keeps blocks[0] from being read in an
  // empty vector.
  if (blocks.empty()) return info;
  EXPECT_TRUE(ParseCertificate(blocks[0], info));
  EXPECT_EQ(info.der, DerOf(pem));
  // The options make openssl print names in the parser's own form: ", " between attributes, and
  // accented letters as plain UTF-8 instead of escapes.
  const std::string names = Print(pem, "-subject -issuer -nameopt utf8,sep_comma_plus_space,-esc_msb");
  EXPECT_EQ(info.subjectDn, FieldOf(names, "subject"));
  EXPECT_EQ(info.issuerDn, FieldOf(names, "issuer"));
  // openssl prints the integer; DER keeps a 00 in front of a high first byte.
  std::string serial = info.serialHex;
  // 00C301 becomes C301, because C is above 8 and the 00 was just the sign byte. A serial of "00"
  // alone is left as it is.
  if (serial.size() > 2 && serial.compare(0, 2, "00") == 0 && serial[2] >= '8') serial.erase(0, 2);
  EXPECT_EQ(serial, FieldOf(Print(pem, "-serial"), "serial"));
  EXPECT_EQ(info.notBefore, OpensslDate(pem, "notBefore"));
  EXPECT_EQ(info.notAfter, OpensslDate(pem, "notAfter"));
  const std::string ext = Print(pem, "-ext basicConstraints,keyUsage");
  EXPECT_EQ(info.isCa, ext.find("CA:TRUE") != std::string::npos) << ext;
  EXPECT_EQ(info.nonRepudiation, ext.find("Non Repudiation") != std::string::npos) << ext;
  return info;
}

std::string Utf8Cert() {
  return ReqCert("utf8", RsaKey(), "/C=ES/ST=Madrid/L=Alcalá/O=Compañía Ñandú/OU=Firma/CN=José Núñez Peña",
                 "-set_serial 0xC301");
}

// Two tests use this certificate; whichever runs first creates it and the other finds the cached
// file.
std::string NonRepudiationCert() {
  return ReqCert("nonrep", RsaKey(), "/CN=Firmante",
                 "-addext basicConstraints=CA:FALSE -addext keyUsage=critical,nonRepudiation");
}

TEST(X509Tool, Utf8NamesWithAccents) {
  const std::string pem = Utf8Cert();
  const CertInfo info = ParseAndCompare(pem);
  EXPECT_EQ(info.serialHex, "00C301");
  EXPECT_EQ(info.subjectName, "José Núñez Peña");
  EXPECT_EQ(info.issuerName, "José Núñez Peña");
  EXPECT_EQ(info.subjectDn, "C=ES, ST=Madrid, L=Alcalá, O=Compañía Ñandú, OU=Firma, CN=José Núñez Peña");
  EXPECT_FALSE(IsExpired(info));
}

TEST(X509Tool, BmpStringNames) {
  const std::string pem = ReqCert("bmp", RsaKey(), "/C=ES/CN=Ñandú Ávila", "", kReqBmpConfig);
  // Confirms that openssl really chose BMPString. With another string type the name check below
  // could pass without testing the two-byte decoding.
  ASSERT_NE(RunTool("openssl asn1parse -in " + Q(pem)).find("BMPSTRING"), std::string::npos);
  EXPECT_EQ(ParseAndCompare(pem).subjectName, "Ñandú Ávila");
}

TEST(X509Tool, NamesWithoutOrWithSeveralCommonNames) {
  const CertInfo noCn = ParseAndCompare(ReqCert("nocn", RsaKey(), "/C=ES/O=Sin Nombre/OU=Pruebas", ""));
  // With no CN the subject name is the whole distinguished name, while the issuer name is empty,
  // although this self-signed certificate has the same name on both sides.
  EXPECT_EQ(noCn.subjectName, "C=ES, O=Sin Nombre, OU=Pruebas");
  EXPECT_EQ(noCn.issuerName, "");
  const CertInfo twoCn = ParseAndCompare(ReqCert("twocn", RsaKey(), "/CN=Primero/CN=Segundo", ""));
  EXPECT_EQ(twoCn.subjectName, "Primero");
}

TEST(X509Tool, ValidityInBothTimeForms) {
  const CertInfo expired =
      ParseAndCompare(CaCert("expired", "/C=ES/CN=Caducado", "20200101000000Z", "20210101000000Z"));
  EXPECT_EQ(expired.notAfter, 1609459200);
  EXPECT_TRUE(IsExpired(expired));
  // From 2050 on, RFC 5280 asks for GeneralizedTime.
  const std::string late = CaCert("generalized", "/CN=Largo", "20240229123456Z", "20600101000000Z");
  ASSERT_NE(RunTool("openssl asn1parse -in " + Q(late)).find("GENERALIZEDTIME"), std::string::npos);
  const CertInfo info = ParseAndCompare(late);
  EXPECT_EQ(info.notBefore, 1709210096);
  EXPECT_FALSE(IsExpired(info));
}

TEST(X509Tool, ExtensionFlags) {
  const CertInfo ca = ParseAndCompare(
      ReqCert("ca", RsaKey(), "/CN=Autoridad",
              "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"));
  EXPECT_TRUE(ca.isCa);
  EXPECT_EQ(CertRoleLabel(ca, "Firma"), "Certificado CA emisor");
  const CertInfo signer = ParseAndCompare(NonRepudiationCert());
  EXPECT_FALSE(signer.isCa);
  EXPECT_TRUE(signer.nonRepudiation);
  const CertInfo auth = ParseAndCompare(
      ReqCert("digsig", RsaKey(), "/CN=Autenticacion", "-addext keyUsage=critical,digitalSignature"));
  EXPECT_FALSE(auth.nonRepudiation);
}

TEST(X509Tool, RsaKeyMatchesOpensslAndEcKeyIsRefused) {
  const std::string pem = Utf8Cert();
  Bytes modulus, exponent;
  ASSERT_TRUE(ExtractRsaPublicKey(DerOf(pem), modulus, exponent));
  // A 2048-bit modulus has its top bit set, so DER puts a 00 in front. Openssl prints the number
  // without it, and the extracted bytes must lack it too.
  EXPECT_EQ(HexEncode(modulus), FieldOf(Print(pem, "-modulus"), "Modulus"));
  EXPECT_EQ(HexEncode(exponent), "010001");

  const std::string ec = ReqCert("ec", EcKey(), "/C=ES/CN=Curva", "");
  // Called for its checks alone: the names, dates and flags of a certificate with an EC key must
  // still agree with openssl.
  ParseAndCompare(ec);
  EXPECT_FALSE(ExtractRsaPublicKey(DerOf(ec), modulus, exponent));
  EXPECT_TRUE(modulus.empty() && exponent.empty());
}

TEST(X509Tool, FindCertificateInsideOtherBytes) {
  const Bytes der = DerOf(NonRepudiationCert());
  Bytes framed;
  framed.reserve(der.size() + 70);
  // Each 0x30 is the tag of a SEQUENCE, so these bytes offer false starts ahead of the
  // certificate. The 0xFF bytes after it must not end up in info.der.
  framed.insert(framed.end(), 20, 0x30);
  framed.insert(framed.end(), der.begin(), der.end());
  framed.insert(framed.end(), 50, 0xFF);
  CertInfo info;
  ASSERT_TRUE(FindCertificate(framed, info));
  EXPECT_EQ(info.der, der);
  EXPECT_EQ(info.subjectName, "Firmante");
}

}  // namespace
