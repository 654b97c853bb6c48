// SPDX-License-Identifier: GPL-3.0-or-later
// The time-stamp client against the local test TSA (openssl ts -reply): a
// good token that openssl's own verifier accepts, each way a server can fail
// us with its message, and tokens changed after the fact.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "crypto/sha256.h"
#include "tests/support/local_tsa.h"
#include "tsp/timestamp_request.h"
#include "tsp/timestamp_token.h"
#include "tsp/tsa_client.h"

namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the bytes are on file before an
// openssl command reads them.
void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty Bytes, with no error of its own.
Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Two servers run for the whole suite in one folder: tsa_ over plain HTTP and tls_ over TLS. The
// tests also use that folder for the files they hand to openssl, and the SHA-1 case reads the
// server's ts.cnf there.
class TimeStampClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps runs at the same time out of each other's folder.
    dir_ = new std::string(fs::temp_directory_path() / ("sellora-tsp-" + std::to_string(getpid())));
    fs::create_directories(*dir_);
    tsa_ = new LocalTsa;
    tls_ = new LocalTsa;
    ASSERT_TRUE(tsa_->Start(*dir_)) << tsa_->log;
    ASSERT_TRUE(tls_->Start(*dir_, "--tls")) << tls_->log;
  }
  // The servers are deleted before the folder they were started in is removed, and the string
  // naming it goes last.
  static void TearDownTestSuite() {
    delete tsa_;
    delete tls_;
    fs::remove_all(*dir_);
    delete dir_;
  }

  // Static, so the lambdas without captures in the failure table can call it. Everything but the
  // URL keeps its default.
  static TsaSettings At(const std::string& path) {
    TsaSettings settings;
    settings.url = tsa_->Url(path);
    return settings;
  }

  static std::string* dir_;
  static LocalTsa* tsa_;
  static LocalTsa* tls_;
  // Any bytes will do as a signature value here, because the token holds only their SHA-256; no
  // key has to sign them.
  const Bytes signature_ = Bytes(256, 0x42);
};
std::string* TimeStampClient::dir_ = nullptr;
LocalTsa* TimeStampClient::tsa_ = nullptr;
LocalTsa* TimeStampClient::tls_ = nullptr;

TEST_F(TimeStampClient, GoodTokenPassesOpensslVerificationOverTheSignatureValue) {
  TimeStampToken token;
  std::string error;
  ASSERT_TRUE(RequestTimeStamp(At("/tsa"), signature_, token, error)) << error;
  EXPECT_EQ(token.tsaName, "TSA de pruebas");
  EXPECT_TRUE(token.tsaCertificate.timeStamping);
  // Both sides are seconds since the epoch; two minutes of difference are allowed either way.
  EXPECT_LE(std::abs(token.genTime - static_cast<int64_t>(std::time(nullptr))), 120);
  // Fourteen digits and the Z; a time with fractions of a second would be longer and fail here.
  EXPECT_EQ(token.genTimeText.size(), 15u) << token.genTimeText;  // YYYYMMDDhhmmssZ
  Write(*dir_ + "/token.der", token.der);
  Write(*dir_ + "/signature.bin", signature_);
  const ShellRun verify = RunShell("openssl ts -verify -token_in -in '" + *dir_ + "/token.der' -data '" +
                                   *dir_ + "/signature.bin' -CAfile '" + tsa_->TsaCaFile() + "'");
  EXPECT_NE(verify.output.find("Verification: OK"), std::string::npos) << verify.output;

  // The token read back later (no nonce to compare) still verifies.
  const Bytes imprint = Sha256(signature_);
  TimeStampToken again;
  EXPECT_TRUE(VerifyTimeStampToken(token.der, imprint.data(), {}, again, error)) << error;
  EXPECT_EQ(again.genTime, token.genTime);
}

TEST_F(TimeStampClient, EveryServerFailureIsAClearMessageAndNoToken) {
  // change edits a default TsaSettings, so a case can alter the timeout or the credentials as well
  // as the path. The whole message is compared, not only its start.
  struct Case {
    const char* what;
    std::function<void(TsaSettings&)> change;
    std::string message;
  };
  const std::string origin = tsa_->Url("");
  const std::vector<Case> cases = {
      {"rejection", [](TsaSettings& s) { s = At("/rechazo"); },
       "sello de tiempo: el servidor de sello de tiempo no concedió el sello (rechazada: algoritmo no "
       "admitido por esta TSA; algoritmo no admitido)."},
      {"other imprint", [](TsaSettings& s) { s = At("/huella"); },
       "sello de tiempo: el sello de tiempo recibido no corresponde a esta firma (huella distinta)."},
      {"other nonce", [](TsaSettings& s) { s = At("/nonce"); },
       "sello de tiempo: el sello de tiempo recibido no corresponde a esta petición (nonce distinto)."},
      {"slow",
       [](TsaSettings& s) {
         s = At("/lento");
         s.timeoutMs = 1000;
       },
       "sello de tiempo: " + origin + " no respondió en 1 s."},
      {"oversized", [](TsaSettings& s) { s = At("/grande"); },
       "sello de tiempo: la respuesta de " + origin + " supera 65536 bytes."},
      {"HTTP 500", [](TsaSettings& s) { s = At("/error"); },
       "sello de tiempo: " + origin + " respondió con el estado HTTP 500."},
      {"authentication needed", [](TsaSettings& s) { s = At("/auth"); },
       "sello de tiempo: " + origin + " respondió con el estado HTTP 401."},
      {"password over http",
       [](TsaSettings& s) {
         // The same path without credentials gets the server's 401. Here the message is the
         // client's own, so the password was held back rather than refused by the server.
         s = At("/auth");
         s.user = "ana";
         s.password = "secreta";
       },
       "sello de tiempo: no se envían usuario y contraseña por http:// sin cifrar: use un URL https://."},
  };
  for (const Case& c : cases) {
    // New settings, token and error for each case, so nothing left by the previous one can make a
    // check pass.
    TsaSettings settings;
    c.change(settings);
    TimeStampToken token;
    std::string error;
    EXPECT_FALSE(RequestTimeStamp(settings, signature_, token, error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
    EXPECT_TRUE(token.der.empty()) << c.what;
  }
}

TEST_F(TimeStampClient, BasicAuthenticationOverHttps) {
  TsaSettings settings;
  settings.url = tls_->Url("/auth", true);
  settings.caFile = tls_->TlsCaFile();
  settings.user = "ana";
  settings.password = "secreta";
  TimeStampToken token;
  std::string error;
  EXPECT_TRUE(RequestTimeStamp(settings, signature_, token, error)) << error;
  EXPECT_FALSE(token.der.empty());
}

// Any change to the token, or any cut of it, is refused and read safely.
TEST_F(TimeStampClient, ChangedOrCutTokensAreRefused) {
  TimeStampToken token;
  std::string error;
  ASSERT_TRUE(RequestTimeStamp(At("/tsa"), signature_, token, error)) << error;
  const Bytes imprint = Sha256(signature_);
  TimeStampToken out;

  Bytes badSignature = token.der;
  // Flipping one bit keeps every DER length intact, so the token still parses and it is the
  // signature check that refuses it.
  badSignature.back() ^= 0x01;  // the last byte is the RSA signature's
  EXPECT_FALSE(VerifyTimeStampToken(badSignature, imprint.data(), {}, out, error));
  EXPECT_EQ(error, "la firma del sello de tiempo no es válida");

  // Here the token is untouched and the caller's imprint differs, as when a valid token belongs to
  // another signature.
  const Bytes otherImprint = Sha256(Bytes{1, 2, 3});
  EXPECT_FALSE(VerifyTimeStampToken(token.der, otherImprint.data(), {}, out, error));
  EXPECT_EQ(error, "el sello de tiempo recibido no corresponde a esta firma (huella distinta)");

  // The serial number after the imprint in the TSTInfo: the signed digest no
  // longer matches.
  const Bytes serialTag = {0x04, 0x20};
  // 04 20 is the DER header of a 32-byte OCTET STRING, and its first match is taken as the SHA-256
  // imprint.
  auto at = std::search(token.der.begin(), token.der.end(), serialTag.begin(), serialTag.end());
  ASSERT_NE(at, token.der.end());
  Bytes changedInfo = token.der;
  // From the match, 2 header bytes, 32 hash bytes and the 2 header bytes of the serial INTEGER
  // make 36, the first byte of the serial's value. The imprint stays right, so the refusal has to
  // come from the digest in the signed attributes.
  changedInfo[static_cast<size_t>(at - token.der.begin()) + 2 + 32 + 2] ^= 0x01;
  EXPECT_FALSE(VerifyTimeStampToken(changedInfo, imprint.data(), {}, out, error));
  EXPECT_EQ(error, "los atributos firmados del sello de tiempo no corresponden a su contenido");

  // Signed with SHA-1 by the same server: readable, but not embedded.
  Write(*dir_ + "/value.bin", signature_);
  // openssl makes this token directly, without HTTP, from a copy of the server's configuration
  // with only signer_digest changed. The query is over the same signature_ with SHA-256, so the
  // imprint matches and the weak digest is the one thing to refuse. -token_out writes the bare
  // token instead of a whole response.
  const ShellRun sha1 =
      RunShell("cd '" + *dir_ +
               "' && sed 's/^signer_digest = .*/signer_digest = sha1/' ts.cnf > ts-sha1.cnf && "
               "openssl ts -query -data value.bin -sha256 -cert -no_nonce -out sha1.tsq && openssl ts -reply "
               "-config ts-sha1.cnf -section tsa_config -queryfile sha1.tsq -token_out -out sha1.tst");
  ASSERT_EQ(sha1.status, 0) << sha1.output;
  const Bytes sha1Token = Read(*dir_ + "/sha1.tst");
  // Reading alone accepts SHA-1 and reports it; the refusal belongs to VerifyTimeStampToken.
  ASSERT_TRUE(ReadTimeStampToken(sha1Token, out, error)) << error;
  EXPECT_EQ(out.signerDigest, HashKind::Sha1);
  EXPECT_FALSE(VerifyTimeStampToken(sha1Token, imprint.data(), {}, out, error));
  EXPECT_EQ(error, "el servidor firmó el sello de tiempo con SHA-1, un resumen débil");
  // out was filled by the read above, so this shows that a failed verification clears it and
  // leaves the caller no old token to embed.
  EXPECT_TRUE(out.der.empty());

  // Each proper prefix is tried, from the empty one to the token less its last byte; the full
  // length is left out because it is valid.
  for (size_t length = 0; length < token.der.size(); ++length) {
    const Bytes cut(token.der.begin(), token.der.begin() + static_cast<long>(length));
    EXPECT_FALSE(VerifyTimeStampToken(cut, imprint.data(), {}, out, error)) << length;
  }
}

TEST(TimeStampRequest, DerOfTheRequestAndTheNonce) {
  uint8_t imprint[32];
  // Bytes 00 to 1f in order, so the dump openssl prints shows at once whether any were moved or
  // lost.
  for (int i = 0; i < 32; ++i) imprint[i] = static_cast<uint8_t>(i);
  // The leading 0x00 keeps the INTEGER positive, since 0x80 has its top bit set. openssl prints
  // the number without it, so the text checked below starts at 80.
  const Bytes nonce = {0x00, 0x80, 1, 2, 3, 4, 5, 6, 7};
  const Bytes request = BuildTimeStampRequest(imprint, nonce);
  const std::string dir = fs::temp_directory_path() / ("sellora-tsq-" + std::to_string(getpid()));
  fs::create_directories(dir);
  Write(dir + "/q.tsq", request);
  const ShellRun text = RunShell("openssl ts -query -in '" + dir + "/q.tsq' -text");
  fs::remove_all(dir);
  EXPECT_NE(text.output.find("Version: 1"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("Hash Algorithm: sha256"), std::string::npos);
  EXPECT_NE(text.output.find("0000 - 00 01 02 03 04 05 06 07-08 09 0a 0b 0c 0d 0e 0f"), std::string::npos);
  EXPECT_NE(text.output.find("Nonce: 0x80010203040506"), std::string::npos);
  EXPECT_NE(text.output.find("Certificate required: yes"), std::string::npos);
  // Nonces: positive minimal INTEGER contents, never twice the same.
  Bytes previous;
  for (int i = 0; i < 64; ++i) {
    const Bytes random = RandomNonce();
    // A DER INTEGER takes a leading zero only when the next byte has its top bit set: random bytes
    // starting with A0 become 00 A0, one byte longer than kNonceSize, while 7F stays as it is. A
    // first byte of 00 without that need would not be minimal, so plain refuses it.
    const bool padded = random.size() == kNonceSize + 1 && random[0] == 0 && (random[1] & 0x80);
    const bool plain = random.size() == kNonceSize && random[0] != 0 && !(random[0] & 0x80);
    EXPECT_TRUE(padded || plain) << i;
    // Each nonce is compared with the one just before it, the first with empty Bytes.
    EXPECT_NE(random, previous);
    previous = random;
  }
}

TEST(TimeStampCertificate, OnlyACriticalTimeStampingUsageQualifies) {
  const std::string dir = fs::temp_directory_path() / ("sellora-eku-" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* extension;
    bool timeStamping;
  };
  // The usage must be both present and critical: the second case has it without the critical flag,
  // the third is critical for another purpose, and the last has no extended usage at all.
  const Case cases[] = {{"extendedKeyUsage=critical,timeStamping", true},
                        {"extendedKeyUsage=timeStamping", false},
                        {"extendedKeyUsage=critical,serverAuth", false},
                        {"keyUsage=digitalSignature", false}};
  for (const Case& c : cases) {
    // -nodes leaves the key without a passphrase, so openssl does not stop to ask for one. Every
    // round overwrites the same k.pem and c.der.
    const ShellRun made = RunShell("cd '" + dir +
                                   "' && openssl req -x509 -newkey rsa:1024 -nodes -days 1 "
                                   "-keyout k.pem -subj /CN=x -addext '" +
                                   c.extension + "' -outform DER -out c.der");
    ASSERT_EQ(made.status, 0) << made.output;
    CertInfo info;
    // A certificate that does not qualify must still parse; only its flag says no.
    ASSERT_TRUE(ParseCertificate(Read(dir + "/c.der"), info)) << c.extension;
    EXPECT_EQ(info.timeStamping, c.timeStamping) << c.extension;
  }
  fs::remove_all(dir);
}

}  // namespace
