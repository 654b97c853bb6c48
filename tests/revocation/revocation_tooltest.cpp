// SPDX-License-Identifier: GPL-3.0-or-later
// OCSP and CRL against the test authority's real services: answers checked,
// faults of the responder refused, chains completed from caIssuers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>

#include "base/files.h"
#include "crypto/pem.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/update_writer.h"
#include "revocation/crl.h"
#include "revocation/revocation_check.h"
#include "tests/support/shell_run.h"
#include "tests/support/test_pki.h"

namespace {

// Runs the revocation code against a test authority that answers over HTTP, switching its mode to
// get good, faulty or revoked answers. The tests load certificates from PEM files in the
// authority's directory, fetch evidence for them with FetchRevocation or CollectValidationData,
// and have openssl confirm some of the evidence. One authority serves the whole suite: modes are
// reset before each test, but a revocation stays. Load uses the first CERTIFICATE block and
// returns empty fields, with a recorded failure, when there is none.
CertFields Load(const std::string& pemPath) {
  Bytes bytes;
  EXPECT_TRUE(ReadWholeFile(pemPath, bytes)) << pemPath;
  const std::vector<Bytes> blocks = PemBlocks(std::string(bytes.begin(), bytes.end()), "CERTIFICATE");
  CertFields fields;
  EXPECT_FALSE(blocks.empty());
  if (!blocks.empty()) {
    EXPECT_TRUE(ReadCertFields(blocks.front(), fields));
  }
  return fields;
}

// Starting the authority once for the suite means tests share its state. Anything a test changes
// beyond the two modes is seen by the tests after it, so only certificates no other test relies on
// should be revoked.
class RevocationServices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Created before the assertion so that its log can be printed if the start fails. The process
    // id in the directory name keeps parallel runs apart.
    pki_ = new TestPki;
    ASSERT_TRUE(pki_->Start(
        std::string(SELLORA_BINARY_DIR) + "/test-tmp/revocation-pki-" + std::to_string(getpid()), false))
        << pki_->log;
  }
  static void TearDownTestSuite() {
    // The path has to be asked for before the object is deleted, since the directory is removed
    // last.
    const std::string dir = pki_->Path("");
    delete pki_;
    pki_ = nullptr;
    std::filesystem::remove_all(dir);
  }
  void SetUp() override {
    // A test may end early at a failed ASSERT with a faulty mode still set, so the good modes are
    // restored here and not at the end of each test.
    ASSERT_TRUE(pki_->SetMode("bueno"));
    ASSERT_TRUE(pki_->SetCrlMode("bueno"));
    settings_.timeoutMs = 5000;
  }
  // Puts evidence on disk for openssl to read and returns the path. A repeated name reuses the
  // same path, so each file must be used before the next write.
  std::string Write(const std::string& name, const Bytes& der) {
    const std::string path = pki_->Path(name);
    std::string error;
    EXPECT_TRUE(WriteFileBytes(path, der, error)) << error;
    return path;
  }

  static TestPki* pki_;
  // GoogleTest builds a new fixture object for each test, so a changed setting such as certIdHash
  // doesn't reach the next one.
  RevocationSettings settings_;
};
TestPki* RevocationServices::pki_ = nullptr;

TEST_F(RevocationServices, CertificatesNameTheirServices) {
  const CertFields signer = Load(pki_->Path("firmante.pem"));
  EXPECT_EQ(signer.subjectName, "Ana Pérez de pruebas");
  ASSERT_EQ(signer.ocspUrls.size(), 1u);
  EXPECT_EQ(signer.ocspUrls[0], pki_->Url("/ocsp"));
  ASSERT_EQ(signer.caIssuersUrls.size(), 1u);
  EXPECT_EQ(signer.caIssuersUrls[0], pki_->Url("/ca.crt"));
  ASSERT_EQ(signer.crlUrls.size(), 1u);
  EXPECT_EQ(signer.crlUrls[0], pki_->Url("/ca.crl"));
  const CertFields responder = Load(pki_->Path("respondedor.pem"));
  EXPECT_TRUE(responder.ocspSigning);
  EXPECT_TRUE(responder.ocspNoCheck);
  EXPECT_FALSE(Load(pki_->Path("intruso.pem")).ocspSigning);
  EXPECT_TRUE(IssuedBy(signer, Load(pki_->Path("ca.pem"))));
  // Being allowed to sign OCSP answers doesn't make the responder the issuer of the certificates
  // it answers for.
  EXPECT_FALSE(IssuedBy(signer, responder));
}

TEST_F(RevocationServices, OcspGoodFromDelegatedResponderAndFromTheCa) {
  const CertFields signer = Load(pki_->Path("firmante.pem"));
  const CertFields ca = Load(pki_->Path("ca.pem"));
  // Two signers by two hashes give four fetches. In "ca" mode the CA signs the answer itself, so
  // no responder certificate is kept; otherwise the delegated responder's certificate comes with
  // it.
  for (const char* mode : {"bueno", "ca"}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(pki_->SetMode(mode));
    for (HashKind hash : {HashKind::Sha1, HashKind::Sha256}) {
      settings_.certIdHash = hash;
      RevocationEvidence evidence;
      std::string error;
      ASSERT_TRUE(FetchRevocation(signer, ca, settings_, std::time(nullptr), evidence, error)) << error;
      EXPECT_EQ(evidence.source, RevocationSource::Ocsp);
      EXPECT_EQ(evidence.status, CertStatus::Good);
      EXPECT_EQ(evidence.producer,
                std::string(mode) == "ca" ? "CA raíz de pruebas" : "Respondedor OCSP de pruebas");
      EXPECT_EQ(evidence.responderCertificate.empty(), std::string(mode) == "ca");
      // openssl reads the kept answer as good for the signer.
      const std::string response = Write("respuesta.der", evidence.der);
      // The digest must match the one in the answer's certificate identifier, or openssl wouldn't
      // find the signer in it. It defaults to SHA-1, and -sha256 has to come before the -cert it
      // applies to. No nonce is compared, as this is a stored answer.
      const ShellRun run =
          RunShell("openssl ocsp -respin '" + response + "' -resp_text -issuer '" + pki_->Path("ca.pem") +
                   "' " + (hash == HashKind::Sha256 ? "-sha256 " : "") + "-cert '" +
                   pki_->Path("firmante.pem") + "' -CAfile '" + pki_->Path("ca.pem") + "' -no_nonce");
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_NE(run.output.find("Response verify OK"), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(": good"), std::string::npos) << run.output;
    }
  }
}

TEST_F(RevocationServices, ResponderFaultsAreRefused) {
  const CertFields signer = Load(pki_->Path("firmante.pem"));
  const CertFields ca = Load(pki_->Path("ca.pem"));
  // Each responder mode is paired with a fragment of the Spanish message it must cause, so
  // rewording those messages means changing this table too.
  const struct {
    const char* mode;
    const char* expected;
  } cases[] = {
      {"nonce", "nonce distinto"},       {"firma", "firma de la respuesta OCSP no es válida"},
      {"intruso", "no está autorizado"}, {"caducado", "caducada"},
      {"grande", "supera 65536 bytes"},  {"mudo", "127.0.0.1"},
      {"error", "estado HTTP 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_TRUE(pki_->SetMode(c.mode));
    RevocationEvidence evidence;
    std::string error;
    // The signer also names a CRL, which is being served in its good mode, yet the fetch fails: a
    // faulty OCSP answer isn't made up for by falling back to the list.
    EXPECT_FALSE(FetchRevocation(signer, ca, settings_, std::time(nullptr), evidence, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // A refused answer must not be left in the evidence, where a caller could store it.
    EXPECT_TRUE(evidence.der.empty());
  }
}

TEST_F(RevocationServices, CrlWhenNoResponderIsNamedAndRevocationShows) {
  const CertFields signer = Load(pki_->Path("solo-crl.pem"));
  const CertFields ca = Load(pki_->Path("ca.pem"));
  // The rest of the test depends on this: with a responder named, the fetch would go to OCSP and
  // the list would not be tried.
  ASSERT_TRUE(signer.ocspUrls.empty());
  RevocationEvidence evidence;
  std::string error;
  ASSERT_TRUE(FetchRevocation(signer, ca, settings_, std::time(nullptr), evidence, error)) << error;
  EXPECT_EQ(evidence.source, RevocationSource::Crl);
  EXPECT_EQ(evidence.status, CertStatus::Good);
  EXPECT_EQ(evidence.producer, "CA raíz de pruebas");
  const ShellRun check = RunShell("openssl crl -inform DER -in '" + Write("lista.crl", evidence.der) +
                                  "' -noout -CAfile '" + pki_->Path("ca.pem") + "'");
  EXPECT_NE(check.output.find("verify OK"), std::string::npos) << check.output;

  ASSERT_TRUE(pki_->SetCrlMode("firma"));
  EXPECT_FALSE(FetchRevocation(signer, ca, settings_, std::time(nullptr), evidence, error));
  EXPECT_NE(error.find("firma de la lista de revocación"), std::string::npos) << error;
  // The good mode has to return before the revocation below, or the next fetch would fail on the
  // signature again.
  ASSERT_TRUE(pki_->SetCrlMode("bueno"));

  // Revoked: the CRL lists it, and the OCSP responder says so of the signer.
  const std::time_t before = std::time(nullptr) - 2;
  // This lasts for the rest of the suite.
  ASSERT_TRUE(pki_->Revoke("solo-crl"));
  // Success means that valid evidence was obtained, not that the certificate is good. Callers have
  // to look at the status as well, here Revoked.
  ASSERT_TRUE(FetchRevocation(signer, ca, settings_, std::time(nullptr), evidence, error)) << error;
  EXPECT_EQ(evidence.status, CertStatus::Revoked);
  // Revocation times carry whole seconds, so the two seconds taken off `before` absorb rounding.
  EXPECT_GE(evidence.revocationTime, before);
  Crl crl;
  ASSERT_TRUE(ReadCrl(evidence.der, crl, error)) << error;
  EXPECT_NE(FindRevoked(crl, signer.serial), nullptr);
}

TEST_F(RevocationServices, ValidationDataCompletesTheChainAndCoversEveryCertificate) {
  const CertFields signer = Load(pki_->Path("firmante.pem"));
  const CertFields tsa = Load(pki_->Path("tsa.pem"));
  ValidationSet set;
  std::string error;
  // No pool: the CA's certificate comes from caIssuers.
  ASSERT_TRUE(CollectValidationData({signer.der, tsa.der}, {}, settings_, std::time(nullptr), set, error))
      << error;
  const CertFields ca = Load(pki_->Path("ca.pem"));
  const CertFields responder = Load(pki_->Path("respondedor.pem"));
  std::vector<Bytes> expected{signer.der, ca.der, responder.der, tsa.der};
  // Both sides are sorted because only the contents of the set matter here, not the order in which
  // certificates were collected.
  std::sort(expected.begin(), expected.end());
  std::sort(set.certificates.begin(), set.certificates.end());
  EXPECT_EQ(set.certificates, expected);
  // Two answers for a set of four certificates: the CA and the responder add their certificates
  // without adding an answer.
  EXPECT_EQ(set.ocsps.size(), 2u);
  EXPECT_TRUE(set.crls.empty());
  EXPECT_TRUE(set.revoked.empty());
  RevocationEvidence stored;
  ASSERT_TRUE(FindStoredRevocation(tsa, ca, set.ocsps, set.crls, stored));
  EXPECT_EQ(stored.status, CertStatus::Good);
  // The CA is the right one, but nothing stored speaks of this certificate, so the lookup must
  // fail rather than settle for another's answer.
  EXPECT_FALSE(FindStoredRevocation(Load(pki_->Path("intruso.pem")), ca, set.ocsps, set.crls, stored));

  ASSERT_TRUE(pki_->SetMode("firma"));
  // The CA is handed over in the pool this time. The message starts with the subject's name, so
  // that with several certificates it is clear which one failed.
  EXPECT_FALSE(CollectValidationData({signer.der}, {ca.der}, settings_, std::time(nullptr), set, error));
  EXPECT_NE(error.find("revocación de Ana Pérez de pruebas: la firma de la respuesta OCSP"),
            std::string::npos)
      << error;
}

}  // namespace
