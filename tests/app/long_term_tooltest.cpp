// SPDX-License-Identifier: GPL-3.0-or-later
// Long-term signatures made by sellora-cli against the test authority's real
// services (OCSP responder, CRL and CA certificate over HTTP, time-stamp
// server), checked by tools of others: mutool reads the DSS, openssl reads
// its OCSP answers and the document time-stamp, pdfsig, mutool and qpdf judge
// the files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "crypto/hex.h"
#include "crypto/sha512.h"
#include "tests/support/shell_run.h"
#include "tests/support/test_pki.h"

namespace {

namespace fs = std::filesystem;

const std::string kCli = std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli";

std::string Q(const std::string& text) { return "'" + text + "'"; }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The /ByteRange arrays of a file, in file order.
std::vector<std::vector<long>> ByteRanges(const std::string& file) {
  std::vector<std::vector<long>> ranges;
  const std::regex pattern(R"(/ByteRange\s*\[\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*\])");
  for (std::sregex_iterator it(file.begin(), file.end(), pattern), end; it != end; ++it) {
    ranges.push_back({std::stol((*it)[1]), std::stol((*it)[2]), std::stol((*it)[3]), std::stol((*it)[4])});
  }
  return ranges;
}

// The bytes of the /Contents string between the two spans of a byte range.
Bytes ContentsOf(const std::string& file, const std::vector<long>& range) {
  const std::string hex =
      file.substr(static_cast<size_t>(range[1]) + 1, static_cast<size_t>(range[2] - range[1]) - 2);
  return HexDecode(hex);
}

class LongTerm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki_ = new TestPki;
    ASSERT_TRUE(
        pki_->Start(std::string(SELLORA_BINARY_DIR) + "/test-tmp/long-term-pki-" + std::to_string(getpid())))
        << pki_->log;
  }
  static void TearDownTestSuite() {
    const std::string dir = pki_->Path("");
    delete pki_;
    pki_ = nullptr;
    std::filesystem::remove_all(dir);
  }
  void SetUp() override {
    ASSERT_TRUE(pki_->SetMode("bueno"));
    dir_ = std::string(SELLORA_BINARY_DIR) + "/test-tmp/long-term/" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(std::string(SELLORA_BINARY_DIR) + "/bin/Sellora.pdf", dir_ + "/doc.pdf");
  }

  ShellRun Cli(const std::string& arguments) {
    return RunShell("cd " + Q(dir_) + " && no_proxy=127.0.0.1 " + Q(kCli) + " " + arguments);
  }
  std::string SignArgs(const std::string& level) {
    return "firmar --p12 " + Q(pki_->Path("firmante.p12")) + " --contrasena-desde " +
           Q(pki_->Path("clave.txt")) + " --tsa " + pki_->TsaUrl() + " --nivel " + level;
  }
  // Item `i` (from 1, as mutool counts) of a DSS array, written to a file.
  std::string DssItem(const std::string& pdf, const std::string& array, int i) {
    const std::string path = dir_ + "/" + array + std::to_string(i) + ".der";
    RunShell("mutool show -b " + Q(pdf) + " trailer/Root/DSS/" + array + "/" + std::to_string(i) + " > " +
             Q(path));
    return path;
  }
  void ExpectToolsAccept(const std::string& pdf, size_t signatures) {
    const ShellRun pdfsig = RunShell("pdfsig " + Q(pdf));
    size_t valid = 0;
    for (size_t at = 0; (at = pdfsig.output.find("Signature is Valid", at)) != std::string::npos; ++at)
      ++valid;
    EXPECT_EQ(valid, signatures) << pdfsig.output;
    const ShellRun mutool = RunShell("mutool sign -v " + Q(pdf));
    EXPECT_EQ(mutool.output.find("not valid"), std::string::npos) << mutool.output;
    EXPECT_NE(mutool.output.find("The signature is valid"), std::string::npos) << mutool.output;
    EXPECT_EQ(RunShell("qpdf --check " + Q(pdf)).status, 0);
  }

  static TestPki* pki_;
  std::string dir_;
};
TestPki* LongTerm::pki_ = nullptr;

TEST_F(LongTerm, BLtKeepsTheChainsAndAGoodOcspAnswerKeyedByTheSignature) {
  const ShellRun run = Cli(SignArgs("b-lt") + " doc.pdf");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string pdf = dir_ + "/doc_firmao.pdf";
  ExpectToolsAccept(pdf, 1);
  // The whole chains: signer, TSA, CA and the delegated responder.
  std::string subjects;
  for (int i = 1; i <= 4; ++i) {
    subjects +=
        RunShell("openssl x509 -inform DER -noout -subject -nameopt utf8 -in " + Q(DssItem(pdf, "Certs", i)))
            .output;
  }
  for (const char* name :
       {"Ana Pérez de pruebas", "TSA de pruebas LT", "CA raíz de pruebas", "Respondedor OCSP"})
    EXPECT_NE(subjects.find(name), std::string::npos) << subjects;
  // openssl reads an answer as good for the signer, signed by whom it may.
  DssItem(pdf, "OCSPs", 1);
  DssItem(pdf, "OCSPs", 2);
  const ShellRun read =
      RunShell("for i in 1 2; do openssl ocsp -respin " + Q(dir_) + "/OCSPs$i.der -issuer " +
               Q(pki_->Path("ca.pem")) + " -cert " + Q(pki_->Path("firmante.pem")) + " -CAfile " +
               Q(pki_->Path("ca.pem")) + " -no_nonce -resp_text; done");
  EXPECT_NE(read.output.find("Response verify OK"), std::string::npos) << read.output;
  EXPECT_NE(read.output.find("firmante.pem: good"), std::string::npos) << read.output;
  // The /VRI entry is the upper-case SHA-1 of the signature's /Contents.
  const std::string file = Slurp(pdf);
  const Bytes contents = ContentsOf(file, ByteRanges(file).at(0));
  const std::string key = HexEncode(Sha1(contents.data(), contents.size()));
  const ShellRun vri = RunShell("mutool show " + Q(pdf) + " trailer/Root/DSS/VRI");
  EXPECT_NE(vri.output.find("/" + key), std::string::npos) << key << "\n" << vri.output;
}

TEST_F(LongTerm, BLtaAddsADocumentTimeStampOverEverything) {
  const ShellRun run = Cli(SignArgs("b-lta") + " doc.pdf");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string pdf = dir_ + "/doc_firmao.pdf";
  ExpectToolsAccept(pdf, 1);
  const std::string file = Slurp(pdf);
  const std::vector<std::vector<long>> ranges = ByteRanges(file);
  ASSERT_EQ(ranges.size(), 2u);
  const std::vector<long>& stamp = ranges[1];
  EXPECT_EQ(static_cast<size_t>(stamp[2] + stamp[3]), file.size());
  EXPECT_NE(file.find("/Type /DocTimeStamp"), std::string::npos);
  EXPECT_NE(file.find("/SubFilter /ETSI.RFC3161"), std::string::npos);
  const Bytes token = ContentsOf(file, stamp);
  WriteFile(dir_ + "/token.der", std::string(token.begin(), token.end()));
  WriteFile(dir_ + "/range.bin",
            file.substr(0, static_cast<size_t>(stamp[1])) +
                file.substr(static_cast<size_t>(stamp[2]), static_cast<size_t>(stamp[3])));
  // DER padding after the token is ignored by openssl's reader of the token.
  const ShellRun verify = RunShell("openssl ts -verify -data " + Q(dir_ + "/range.bin") + " -in " +
                                   Q(dir_ + "/token.der") + " -token_in -CAfile " + Q(pki_->Path("ca.pem")));
  EXPECT_EQ(verify.status, 0) << verify.output;
  EXPECT_NE(verify.output.find("Verification: OK"), std::string::npos) << verify.output;
}

TEST_F(LongTerm, AnEncryptedDocumentGetsItsValidationDataEncryptedLikeIt) {
  ASSERT_EQ(
      RunShell("qpdf --encrypt abc dueño 256 -- " + Q(dir_ + "/doc.pdf") + " " + Q(dir_ + "/cifrado.pdf"))
          .status,
      0);
  WriteFile(dir_ + "/abre.txt", "abc\n");
  const ShellRun run = Cli(SignArgs("b-lta") + " --contrasena-documento-desde abre.txt cifrado.pdf");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string pdf = dir_ + "/cifrado_firmao.pdf";
  EXPECT_NE(RunShell("pdfsig -upw abc " + Q(pdf)).output.find("Signature is Valid"), std::string::npos);
  EXPECT_EQ(RunShell("qpdf --password=abc --check " + Q(pdf)).status, 0);
  // The stream is stored encrypted: only with the password does it read as OCSP.
  const std::string ocsp = dir_ + "/ocsp.der";
  RunShell("mutool show -p abc -b " + Q(pdf) + " trailer/Root/DSS/OCSPs/1 > " + Q(ocsp));
  EXPECT_NE(RunShell("openssl ocsp -noverify -resp_text -respin " + Q(ocsp)).output.find("Cert Status: good"),
            std::string::npos);
  EXPECT_EQ(Slurp(pdf).find(Slurp(ocsp)), std::string::npos);
  // ampliar opens it with the same password, and renews the archive stamp.
  const ShellRun renew = Cli("ampliar --nivel b-lta --tsa " + pki_->TsaUrl() +
                             " --contrasena-documento-desde abre.txt cifrado_firmao.pdf");
  ASSERT_EQ(renew.status, 0) << renew.output;
  EXPECT_EQ(ByteRanges(Slurp(dir_ + "/cifrado_firmao_ampliado.pdf")).size(), 3u);
  EXPECT_EQ(RunShell("qpdf --password=abc --check " + Q(dir_ + "/cifrado_firmao_ampliado.pdf")).status, 0);
}

TEST_F(LongTerm, ResponderFaultsFailAndWriteNothing) {
  const struct {
    const char* mode;
    const char* expected;
  } cases[] = {
      {"nonce", "nonce distinto"},       {"firma", "firma de la respuesta OCSP no es válida"},
      {"intruso", "no está autorizado"}, {"caducado", "caducada"},
      {"grande", "supera 65536 bytes"},  {"mudo", "127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_TRUE(pki_->SetMode(c.mode));
    const ShellRun run = Cli(SignArgs("b-lt") + " doc.pdf");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("revocación de Ana Pérez de pruebas: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"doc.pdf"});
  }
}

TEST_F(LongTerm, OptionsThatDoNotFitAreUsageErrors) {
  for (const char* line :
       {"firmar --p12 x.p12 --contrasena-desde c --nivel b-lt doc.pdf",
        "firmar --p12 x.p12 --nivel b-x doc.pdf",
        "firmar --p12 x.p12 --tsa http://127.0.0.1:1/ --nivel b-b doc.pdf", "ampliar doc.pdf",
        "ampliar --nivel b-t doc.pdf", "ampliar --nivel b-lta doc.pdf"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Cli(line).status, 2);
  }
  const ShellRun help = Cli("ampliar --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--nivel NIVEL"), std::string::npos) << help.output;
}

TEST_F(LongTerm, AmpliarKeepsSignaturesOfOthersValidAndRenewsTheArchive) {
  // podofosign with a certificate that names only a CRL; pdfsig through NSS.
  ASSERT_EQ(RunShell("podofosign -in " + Q(dir_ + "/doc.pdf") + " -out " + Q(dir_ + "/podofo.pdf") +
                     " -cert " + Q(pki_->Path("solo-crl.pem")) + " -pkey " + Q(pki_->Path("solo-crl.key")))
                .status,
            0);
  const std::string nss = "sql:" + dir_ + "/nss";
  fs::create_directories(dir_ + "/nss");
  ASSERT_EQ(RunShell("certutil -N -d " + Q(nss) + " --empty-password && pk12util -i " +
                     Q(pki_->Path("firmante.p12")) + " -d " + Q(nss) + " -W prueba-lt")
                .status,
            0);
  const ShellRun pdfsigSign =
      RunShell("pdfsig -add-signature -nssdir " + Q(nss) + " -nick 'Ana Pérez de pruebas - Pruebas' " +
               Q(dir_ + "/podofo.pdf") + " " + Q(dir_ + "/both.pdf"));
  ASSERT_TRUE(fs::exists(dir_ + "/both.pdf")) << pdfsigSign.output;

  ShellRun run = Cli("ampliar --nivel b-lt both.pdf");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Ampliado: both_ampliado.pdf"), std::string::npos) << run.output;
  const std::string extended = dir_ + "/both_ampliado.pdf";
  ExpectToolsAccept(extended, 2);
  // The CRL of the podofosign signer and the OCSP answer of the pdfsig one.
  EXPECT_NE(
      RunShell("openssl crl -inform DER -noout -text -nameopt utf8 -in " + Q(DssItem(extended, "CRLs", 1)))
          .output.find("CA raíz de pruebas"),
      std::string::npos);
  const ShellRun vri = RunShell("mutool show " + Q(extended) + " trailer/Root/DSS/VRI");
  const std::string file = Slurp(extended);
  for (const std::vector<long>& range : ByteRanges(file)) {
    const Bytes contents = ContentsOf(file, range);
    EXPECT_NE(vri.output.find("/" + HexEncode(Sha1(contents.data(), contents.size()))), std::string::npos);
  }

  // B-LTA, then again later: each run a new document time-stamp, every
  // earlier signature still holding.
  run = Cli("ampliar --nivel b-lta --tsa " + pki_->TsaUrl() + " both_ampliado.pdf");
  ASSERT_EQ(run.status, 0) << run.output;
  run = Cli("ampliar --nivel b-lta --tsa " + pki_->TsaUrl() +
            " --salida renovado.pdf both_ampliado_ampliado.pdf");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string renewed = Slurp(dir_ + "/renovado.pdf");
  EXPECT_EQ(ByteRanges(renewed).size(), 4u);
  ExpectToolsAccept(dir_ + "/renovado.pdf", 2);
  // The renewal kept the first stamp's TSA data in a DSS of its own revision.
  EXPECT_GE(RunShell("mutool show " + Q(dir_ + "/renovado.pdf") + " trailer/Root/DSS/VRI").output.size(),
            vri.output.size());
}

}  // namespace

namespace {

// verificar judges revocation from the DSS with the services stopped, and
// online only when asked; a certificate revoked before a signature makes it
// invalid. Its own authority: this test revokes and stops it.
TEST(LongTermVerification, RevocationFromTheDssOfflineAndOnlineOnlyWhenAsked) {
  const std::string dir =
      std::string(SELLORA_BINARY_DIR) + "/test-tmp/long-term-verify-" + std::to_string(getpid());
  TestPki pki;
  ASSERT_TRUE(pki.Start(dir + "/pki")) << pki.log;
  fs::copy_file(std::string(SELLORA_BINARY_DIR) + "/bin/Sellora.pdf", dir + "/doc.pdf");
  auto cli = [&](const std::string& arguments) {
    return RunShell("cd " + Q(dir) + " && no_proxy=127.0.0.1 " + Q(kCli) + " " + arguments);
  };
  const std::string sign = "firmar --p12 " + Q(pki.Path("firmante.p12")) + " --contrasena-desde " +
                           Q(pki.Path("clave.txt")) + " --tsa " + pki.TsaUrl();
  const std::string verify = "verificar --confianza " + Q(pki.Path("ca.pem")) + " ";
  ASSERT_EQ(cli(sign + " --nivel b-lt --salida lt.pdf doc.pdf").status, 0);
  ASSERT_EQ(cli(sign + " --nivel b-lta --salida lta.pdf doc.pdf").status, 0);
  ASSERT_EQ(cli(sign + " --salida bt.pdf doc.pdf").status, 0);

  // Revoked, then signed at B-T (which asks no responder): revoked before.
  // Times count in seconds: a second apart on either side.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ASSERT_TRUE(pki.Revoke("firmante"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ASSERT_EQ(cli(sign + " --salida revocada.pdf doc.pdf").status, 0);
  ShellRun run = cli(verify + "--en-linea revocada.pdf");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("): no válida: certificado revocado"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("revocación: revocado el "), std::string::npos) << run.output;
  run = cli(verify + "--en-linea --json revocada.pdf");
  EXPECT_NE(run.output.find("\"veredicto\": \"revocada\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"revocacion\": \"revocado\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"en_linea\": true"), std::string::npos) << run.output;
  // Signed before the revocation: still valid, with a warning.
  run = cli(verify + "--en-linea bt.pdf");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("revocación: aviso, revocado el "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Nivel: B-T"), std::string::npos) << run.output;
  // Without --en-linea nothing is asked.
  run = cli(verify + "revocada.pdf");
  EXPECT_NE(run.output.find("revocación no comprobada"), std::string::npos) << run.output;

  // The services stopped: the B-LT and B-LTA documents made before the
  // revocation hold from what their DSS keeps.
  pki.Stop();
  run = cli(verify + "lt.pdf lta.pdf");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Nivel: B-LT\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Nivel: B-LTA\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("revocación: no revocado (OCSP de Respondedor OCSP de pruebas, "),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("lta.pdf: 2 firmas, todas válidas"), std::string::npos) << run.output;
  fs::remove_all(dir);
}

}  // namespace
