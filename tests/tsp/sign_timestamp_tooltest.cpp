// SPDX-License-Identifier: GPL-3.0-or-later
// PAdES B-T end to end: a PDF signed with a real key and time-stamped by the
// local TSA, checked by pdfsig, qpdf, openssl cms and openssl ts; every TSA
// failure leaves nothing; without libcurl only the time-stamp is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "crypto/hex.h"
#include "crypto/x509.h"
#include "net/curl_binding.h"
#include "pdf/sign/sign_pdf.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/local_tsa.h"
#include "tsp/tsa_client.h"

namespace {

namespace fs = std::filesystem;
using testpdf::ReadFile;
using testpdf::WriteFile;

// Nothing inside the text is escaped, so a path passed here must not contain a single quote of its
// own.
std::string Q(const std::string& path) { return "'" + path + "'"; }

// Bare names in a set, so a comparison does not depend on the order the folder is read in, and one
// leftover temporary file is enough to make it fail.
std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// id-aa-signatureTimeStampToken and the SET around the token.
const Bytes kTokenAttributeOid = {0x06, 0x0B, 0x2A, 0x86, 0x48, 0x86, 0xF7,
                                  0x0D, 0x01, 0x09, 0x10, 0x02, 0x0E};

// The key, the certificate and the TSA are shared by the whole suite. Each test gets its own dir_
// holding just a two-page doc.pdf, which is what lets the failure tests compare the folder's exact
// contents after Sign.
class SignWithTimeStamp : public ::testing::Test {
 protected:
  // A failed ASSERT leaves this function at once and the pointers not yet set stay null;
  // TearDownTestSuite still works then, since deleting null does nothing.
  static void SetUpTestSuite() {
    keys_ = new std::string(testpdf::TempDir());
    const ShellRun made = RunShell("cd " + Q(*keys_) +
                                   " && openssl req -x509 -newkey rsa:2048 -nodes "
                                   "-days 30 -keyout key.pem -out cert.pem -subj '/CN=Firmante de pruebas' "
                                   "&& openssl x509 -in cert.pem -outform DER -out cert.der");
    ASSERT_EQ(made.status, 0) << made.output;
    cert_ = new CertInfo;
    ASSERT_TRUE(ParseCertificate(ReadFile(*keys_ + "/cert.der"), *cert_));
    tsa_ = new LocalTsa;
    ASSERT_TRUE(tsa_->Start(*keys_)) << tsa_->log;
  }
  static void TearDownTestSuite() {
    delete tsa_;
    delete cert_;
    delete keys_;
  }

  void SetUp() override {
    dir_ = testpdf::TempDir();
    source_ = dir_ + "/doc.pdf";
    output_ = dir_ + "/doc_firmado.pdf";
    testpdf::PdfOptions options;
    options.pages = 2;
    WriteFile(source_, testpdf::MakePdf(options));
  }

  // Signs with openssl over the signed attributes; keeps the signature value.
  SignResult Sign(const std::string& tsaUrl) {
    // The callback receives the bytes to sign, not their digest: openssl dgst hashes them itself.
    // If openssl fails, its output goes into text and the empty Bytes stands for no signature.
    const SignCallback signer = [this](const Bytes& data, std::string& text) {
      ++signerCalls_;
      WriteFile(dir_ + "/attrs", data);
      const ShellRun run = RunShell("openssl dgst -sha256 -sign " + Q(*keys_ + "/key.pem") + " -out " +
                                    Q(dir_ + "/sig") + " " + Q(dir_ + "/attrs"));
      if (run.status != 0) return text = run.output, Bytes{};
      signature_ = ReadFile(dir_ + "/sig");
      // Both work files sit beside the document, so they must go before the tests list the folder
      // and expect nothing but doc.pdf.
      fs::remove(dir_ + "/attrs");
      fs::remove(dir_ + "/sig");
      return signature_;
    };
    SignOptions options;
    // An empty URL leaves options.timestamp unset, which gives a plain signature with no TSA
    // involved.
    if (!tsaUrl.empty()) {
      TsaSettings settings;
      settings.url = tsaUrl;
      // This limit is the "1 s" that the message for /lento quotes; change both together.
      settings.timeoutMs = 1000;
      // settings is captured by copy because the local one ends with this block, before SignPdf
      // runs the callback.
      options.timestamp = [this, settings](const Bytes& value, Bytes& token, std::string& text) {
        // Sign does not reset signerCalls_, so a test that stamps more than once has to set it to
        // 0 before each call.
        EXPECT_EQ(signerCalls_, 1) << "the TSA is asked only after the signer";
        return TimeStampSignature(settings, value, token, text);
      };
    }
    SignResult result;
    result = SignPdf({source_, {output_}, *cert_, 8192, signer, options, {StampMode::FirstPage, ""}});
    return result;
  }

  static std::string* keys_;
  static CertInfo* cert_;
  static LocalTsa* tsa_;
  std::string dir_, source_, output_;
  Bytes signature_;
  int signerCalls_ = 0;
};
std::string* SignWithTimeStamp::keys_ = nullptr;
CertInfo* SignWithTimeStamp::cert_ = nullptr;
LocalTsa* SignWithTimeStamp::tsa_ = nullptr;

TEST_F(SignWithTimeStamp, TokenOverTheSignatureValueThatEveryToolAccepts) {
  const SignResult result = Sign(tsa_->Url("/tsa"));
  ASSERT_TRUE(result.isSigned) << result.error;
  EXPECT_NE(result.info.find("sello de tiempo de TSA de pruebas: "), std::string::npos) << result.info;

  const ShellRun pdfsig = RunShell("pdfsig " + Q(output_));
  EXPECT_NE(pdfsig.output.find("Signature is Valid."), std::string::npos) << pdfsig.output;
  const ShellRun qpdf = RunShell("qpdf --check " + Q(output_));
  EXPECT_EQ(qpdf.status, 0) << qpdf.output;

  // The CMS out of /Contents, and the bytes it covers.
  const Bytes file = ReadFile(output_);
  const std::string text = testpdf::AsText(file);
  const size_t at = text.rfind("/ByteRange [");
  unsigned long a = 0, b = 0, c = 0, d = 0;
  // The 12 skips the characters of "/ByteRange [", leaving sscanf at the first number.
  ASSERT_EQ(std::sscanf(text.c_str() + at + 12, "%lu %lu %lu %lu", &a, &b, &c, &d), 4);
  // The signature covers the first b bytes and everything from offset c on. This takes the first
  // range as starting at 0 and the second as reaching the end of the file, so a and d are read but
  // not used.
  Bytes covered(file.begin(), file.begin() + static_cast<long>(b));
  covered.insert(covered.end(), file.begin() + static_cast<long>(c), file.end());
  WriteFile(dir_ + "/content", covered);
  // The gap between the ranges is the hex string with its angle brackets. With b = 100 and c = 110
  // the gap is 10 characters: the digits start at 101 and there are 8 of them, giving 4 bytes.
  const Bytes cms = HexDecode(text.substr(b + 1, c - b - 2));
  WriteFile(dir_ + "/cms.der", cms);
  // With -noverify openssl skips the chain of the self-signed signer certificate but still checks
  // digest and signature; -binary keeps it from translating line ends in the PDF bytes.
  const ShellRun verify =
      RunShell("openssl cms -verify -binary -inform DER -noverify -in " + Q(dir_ + "/cms.der") +
               " -content " + Q(dir_ + "/content") + " -out /dev/null");
  EXPECT_NE(verify.output.find("Verification successful"), std::string::npos) << verify.output;

  // The token is the one value of the unsigned attribute: SET (31 82 hi lo).
  const auto oid = std::search(cms.begin(), cms.end(), kTokenAttributeOid.begin(), kTokenAttributeOid.end());
  ASSERT_NE(oid, cms.end());
  // Index of the first byte after the OID, where the SET begins.
  const size_t set = static_cast<size_t>(oid - cms.begin()) + kTokenAttributeOid.size();
  ASSERT_EQ(cms[set], 0x31);
  ASSERT_EQ(cms[set + 1], 0x82);
  // 0x82 says that two length bytes follow, high byte first: 0x12 0x34 gives 0x1234, or 4660
  // bytes. The token itself starts after the four header bytes.
  const size_t length = static_cast<size_t>(cms[set + 2]) << 8 | cms[set + 3];
  const Bytes token(cms.begin() + static_cast<long>(set + 4),
                    cms.begin() + static_cast<long>(set + 4 + length));
  WriteFile(dir_ + "/token.der", token);
  // The time-stamp covers the signature value and not the document, so openssl ts gets the bytes
  // the signer callback kept.
  WriteFile(dir_ + "/signature.bin", signature_);
  const ShellRun ts = RunShell("openssl ts -verify -token_in -in " + Q(dir_ + "/token.der") + " -data " +
                               Q(dir_ + "/signature.bin") + " -CAfile " + Q(tsa_->TsaCaFile()));
  EXPECT_NE(ts.output.find("Verification: OK"), std::string::npos) << ts.output;
}

TEST_F(SignWithTimeStamp, EveryTsaFailureGivesItsMessageAndWritesNothing) {
  struct Case {
    const char* path;
    std::string message;
  };
  const std::string origin = tsa_->Url("");
  const Case cases[] = {
      {"/rechazo", "sello de tiempo: el servidor de sello de tiempo no concedió el sello (rechazada"},
      {"/huella", "sello de tiempo: el sello de tiempo recibido no corresponde a esta firma"},
      {"/nonce", "sello de tiempo: el sello de tiempo recibido no corresponde a esta petición"},
      {"/lento", "sello de tiempo: " + origin + " no respondió en 1 s."},
      {"/grande", "sello de tiempo: la respuesta de " + origin + " supera"},
      {"/error", "sello de tiempo: " + origin + " respondió con el estado HTTP 500."},
  };
  for (const Case& c : cases) {
    // Every round stamps anew, and the callback in Sign expects exactly one signer call.
    signerCalls_ = 0;
    const SignResult result = Sign(tsa_->Url(c.path));
    EXPECT_FALSE(result.isWritten) << c.path;
    // rfind from position 0 equal to 0 means "starts with"; several messages in the table are cut
    // short for this.
    EXPECT_EQ(result.error.rfind(c.message, 0), 0u) << c.path << ": " << result.error;
    EXPECT_EQ(signerCalls_, 1) << c.path;
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"doc.pdf"}) << c.path;
  }
}

// Takes the place of the loader's open function, so that every library looks absent.
void* NoLibrary(const char*) { return nullptr; }

TEST_F(SignWithTimeStamp, WithoutLibcurlOnlyTheTimeStampIsMissing) {
  // The binding is replaced for the whole process, not just for this test.
  ResetCurlBindingForTest({NoLibrary, SystemLibraryLoader().symbol});
  const SignResult stamped = Sign(tsa_->Url("/tsa"));
  EXPECT_FALSE(stamped.isWritten);
  EXPECT_EQ(stamped.error,
            "sello de tiempo: no se encontró libcurl (instale el paquete 'libcurl4'): no hay conexión "
            "HTTP.");
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"doc.pdf"});
  const SignResult plain = Sign("");
  // Restored before the ASSERT below, which would leave the test on failure and let later tests
  // run without libcurl.
  ResetCurlBindingForTest(SystemLibraryLoader());
  ASSERT_TRUE(plain.isSigned) << plain.error;
  const ShellRun pdfsig = RunShell("pdfsig " + Q(output_));
  EXPECT_NE(pdfsig.output.find("Signature is Valid."), std::string::npos) << pdfsig.output;
}

}  // namespace
