// SPDX-License-Identifier: GPL-3.0-or-later
// The dispatch over PKCS#12 files signed by the real openssl: a signature
// that verifies, one from a key that does not belong to the chosen
// certificate, and one from an elliptic-curve certificate (unchecked).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/shell.h"
#include "base/temp_files.h"
#include "certs/dispatch.h"
#include "crypto/rsa.h"
#include "tests/fakes/card_emulated_card.h"

namespace {

// PKCS#12 files made once per process from the card's test keys.
struct Files {
  std::string own;      // sign.key with sign.pem
  std::string foreign;  // other.key with a certificate of its own
  std::string ec;       // an elliptic-curve key and certificate
  CertInfo ecCert;
};

// Creates the files on first use and hands out the same ones afterwards, as the static local is
// initialised only once. The tests can therefore run in any order or alone.
const Files& TestFiles() {
  static const Files files = [] {
    Files f;
    const std::string keys = CardFilesDir();
    const std::string dir = PrivateTempDirectory() + "/dispatch";  // one per test process
    f.own = dir + "/propio.p12";
    f.foreign = dir + "/ajeno.p12";
    f.ec = dir + "/curva.p12";
    const std::string q = ShellQuote(dir);
    // set -e makes the first failing openssl call end the script with an error, and the relative
    // output names depend on the cd before them. All the files share the password clave.
    const std::string script =
        "set -e; mkdir -p " + q + "; cd " + q + "; k=" + ShellQuote(keys) +
        ";"
        " openssl pkcs12 -export -in \"$k/sign.pem\" -inkey \"$k/sign.key\" -passout pass:clave -out "
        "propio.p12;"
        " openssl req -x509 -new -key \"$k/other.key\" -subj /CN=Otro -days 30 -out other.pem;"
        " openssl pkcs12 -export -in other.pem -inkey \"$k/other.key\" -passout pass:clave -out ajeno.p12;"
        " openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ec.key"
        "   -subj /CN=Curva -days 30 -out ec.pem 2>/dev/null;"
        " openssl x509 -in ec.pem -outform DER -out ec.der;"
        " openssl pkcs12 -export -in ec.pem -inkey ec.key -passout pass:clave -out curva.p12";
    // The script is quoted a second time because it goes through the shell of system() to bash.
    // This is EXPECT and not ASSERT because ASSERT works only in functions that return nothing,
    // and the lambda returns the files.
    EXPECT_EQ(std::system(("bash -c " + ShellQuote(script) + " >/dev/null 2>&1").c_str()), 0);
    std::ifstream der(dir + "/ec.der", std::ios::binary);
    // A failed parse is not reported here; the elliptic-curve test checks the valid flag before it
    // uses the certificate.
    ParseCertificate(Bytes((std::istreambuf_iterator<char>(der)), std::istreambuf_iterator<char>()),
                     f.ecCert);
    return f;
  }();
  return files;
}

// The certificate is given separately from the file, which lets a test pair one certificate with
// the key of another.
CertRecord Pkcs12Record(const CertInfo& cert) {
  CertRecord record;
  record.origin = CertOrigin::Pkcs12;
  record.cert = cert;
  record.hasPrivateKey = true;
  return record;
}

const Bytes kData = {'a', 't', 't', 'r', 's'};

TEST(DispatchToolTest, APkcs12SignatureThatVerifiesIsReturned) {
  // This is the certificate that the own file was exported with, so key and record match.
  const CertInfo cert = CardCertificate("sign");
  SignerSettings settings{"", "", TestFiles().own, "clave"};
  Bytes signature;
  std::string error;
  ASSERT_TRUE(SignWithRecord(Pkcs12Record(cert), settings, kData, signature, error)) << error;
  Bytes modulus, exponent;
  ASSERT_TRUE(ExtractRsaPublicKey(cert.der, modulus, exponent));
  EXPECT_TRUE(RsaVerifySha256(modulus, exponent, signature, kData));
  EXPECT_EQ(error, "");
}

TEST(DispatchToolTest, AKeyOfAnotherCertificateIsCaughtAndNamed) {
  // The password is right and openssl signs without complaint. The mismatch is found only by
  // checking the signature against the certificate in the record, which is not the one in the
  // file.
  SignerSettings settings{"", "", TestFiles().foreign, "clave"};
  Bytes signature;
  std::string error;
  EXPECT_FALSE(SignWithRecord(Pkcs12Record(CardCertificate("sign")), settings, kData, signature, error));
  EXPECT_TRUE(signature.empty());
  EXPECT_EQ(error,
            "La clave que firmó no corresponde al certificado elegido (PEÑA MUÑOZ, JOSÉ ÁNGEL (FIRMA)).");
  std::string callbackError;
  EXPECT_TRUE(
      MakeSignerCallback(Pkcs12Record(CardCertificate("sign")), settings)(kData, callbackError).empty());
  EXPECT_EQ(callbackError, error);
}

TEST(DispatchToolTest, AnEllipticCurveCertificateIsReturnedUnchecked) {
  // A certificate that did not parse would be refused as invalid, and the test would then say
  // nothing about elliptic curves.
  ASSERT_TRUE(TestFiles().ecCert.valid);
  SignerSettings settings{"", "", TestFiles().ec, "clave"};
  Bytes signature;
  std::string error;
  EXPECT_TRUE(SignWithRecord(Pkcs12Record(TestFiles().ecCert), settings, kData, signature, error)) << error;
  // There is no RSA key to check the signature with, so the test asks only that one was returned.
  EXPECT_FALSE(signature.empty());
}

TEST(DispatchToolTest, AWrongPasswordGivesTheToolsMessage) {
  // Only the password differs from the successful case, so the message can be put down to it.
  SignerSettings settings{"", "", TestFiles().own, "otra"};
  Bytes signature;
  std::string error;
  EXPECT_FALSE(SignWithRecord(Pkcs12Record(CardCertificate("sign")), settings, kData, signature, error));
  EXPECT_EQ(error, "la contraseña es incorrecta o el fichero de certificado está dañado.");
}

}  // namespace
