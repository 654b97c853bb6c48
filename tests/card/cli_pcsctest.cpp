// SPDX-License-Identifier: GPL-3.0-or-later
// sellora-cli with the emulated card: listing readers and certificates, and
// a PDF signed with the card that pdfsig and openssl cms accept.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <fstream>

#include "base/shell.h"
#include "crypto/hex.h"
#include "tests/fakes/card_emulated_card.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/shell_run.h"

namespace {

// Runs the command-line program as a user would, through a shell, with the emulated card behind
// it. Each test gets a fresh directory with PIN files and a PDF, starts a card if it needs one,
// and judges the run by exit status, printed text and the card's log. A signed PDF is also handed
// to pdfsig and to openssl, so the result does not rest on the project's own verification.
ShellRun Shell(const std::string& command) { return RunShell(command); }

// Already quoted for the shell, so callers append their arguments directly, starting with a space.
std::string Cli() { return ShellQuote(std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli"); }

Bytes ReadAll(const std::string& path) {
  // Binary mode and the stream buffer iterators keep each byte as it is, which the offsets in
  // /ByteRange depend on.
  std::ifstream file(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// openssl cms -verify of the signature over the bytes its /ByteRange covers.
void ExpectCmsVerifies(const std::string& pdf, const std::string& dir) {
  const Bytes file = ReadAll(pdf);
  const std::string text(file.begin(), file.end());
  // The last occurrence is taken, which is the newest signature when a file has been signed by
  // appending to it.
  const size_t at = text.rfind("/ByteRange");
  ASSERT_NE(at, std::string::npos);
  uint64_t range[4] = {};
  // Starts just after the bracket. The loop then skips spaces and reads four numbers: offset and
  // length of the first part, offset and length of the second.
  const char* p = text.c_str() + text.find('[', at) + 1;
  for (uint64_t& value : range) {
    while (*p == ' ') ++p;
    p = std::from_chars(p, text.c_str() + text.size(), value).ptr;
  }
  ASSERT_LE(range[2] + range[3], file.size());
  Bytes covered(file.begin(), file.begin() + static_cast<long>(range[1]));
  // Takes everything up to the end of the file and not just range[3] bytes, so that bytes left
  // outside the signed range would make the verification fail.
  covered.insert(covered.end(), file.begin() + static_cast<long>(range[2]), file.end());
  testpdf::WriteFile(dir + "/content", covered);
  // The gap between the two parts holds the signature in hexadecimal between < and >. With a range
  // of 0 100 300 50, the digits start at 101 and there are 198 of them.
  testpdf::WriteFile(dir + "/cms.der", HexDecode(text.substr(range[1] + 1, range[2] - range[1] - 2)));
  const ShellRun cms =
      Shell("openssl cms -verify -binary -inform DER -noverify -in " + ShellQuote(dir + "/cms.der") +
            " -content " + ShellQuote(dir + "/content") + " -out /dev/null");
  EXPECT_EQ(cms.status, 0) << cms.output;
  EXPECT_NE(cms.output.find("Verification successful"), std::string::npos) << cms.output;
}

Bytes TwoPages() {
  testpdf::PdfOptions options;
  options.pages = 2;
  return testpdf::MakePdf(options);
}

class CliCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SELLORA_REQUIRE_PCSCD();
    dir = testpdf::TempDir();
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the program reads it.
    std::ofstream(dir + "/pin") << "1234\n";
    std::ofstream(dir + "/wrong") << "0000\n";
    testpdf::WriteFile(dir + "/contrato.pdf", TwoPages());
  }
  std::string dir;
  EmulatedCard card;
};

TEST_F(CliCardTest, ListsReadersWithTheirKindAndTheDefault) {
  const ShellRun run = Shell(Cli() + " lectores");
  EXPECT_EQ(run.status, 0);
  // The columns are separated by tabs. The contact reader carries the default mark, while the
  // contactless line must end right after the name.
  EXPECT_NE(run.output.find("contacto\tSellora Virtual Smart Card 00 00\t(por defecto)\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("sin contacto\tSellora Virtual PICC 00 00\n"), std::string::npos) << run.output;
}

TEST_F(CliCardTest, SignsAPdfWithTheCardThatIndependentToolsAccept) {
  ASSERT_EQ(card.Start({3, true, "3B8F800180738421E0AA", {}}), "");
  const ShellRun list = Shell(Cli() + " certificados --lector " + ShellQuote(card.Reader()));
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.output.find("1\tDNIe\tDNIe · PEÑA MUÑOZ, JOSÉ ÁNGEL (FIRMA)\tAC RAÍZ DNIE PRUEBAS\t"),
            std::string::npos)
      << list.output;
  // The CA certificate is not counted here, as it is not one to sign with.
  EXPECT_NE(list.output.find("DNIe: 2 de firma\n"), std::string::npos) << list.output;

  // The PIN is passed through a file and not as an argument, and the output is searched for its
  // digits afterwards.
  const ShellRun sign = Shell(Cli() + " firmar --lector " + ShellQuote(card.Reader()) + " --pin-desde " +
                              ShellQuote(dir + "/pin") + " " + ShellQuote(dir + "/contrato.pdf"));
  ASSERT_EQ(sign.status, 0) << sign.output;
  EXPECT_EQ(sign.output.find("1234"), std::string::npos) << "the PIN is never shown";
  const std::string signedPdf = dir + "/contrato_firmao.pdf";
  const ShellRun pdfsig = Shell("pdfsig " + ShellQuote(signedPdf));
  EXPECT_NE(pdfsig.output.find("Signature is Valid."), std::string::npos) << pdfsig.output;
  EXPECT_NE(pdfsig.output.find("PEÑA MUÑOZ, JOSÉ ÁNGEL (FIRMA)"), std::string::npos) << pdfsig.output;
  ExpectCmsVerifies(signedPdf, dir);
}

TEST_F(CliCardTest, AWrongPinSpendsOneTryForTheWholeRun) {
  ASSERT_EQ(card.Start({2, false, "3BDC18FF8191FE1FC38073C821136605036351000250", {}}), "");
  testpdf::WriteFile(dir + "/otro.pdf", testpdf::MakePdf());
  // "--pin-desde -" reads the PIN from standard input. The status of a pipeline is that of its
  // last command, so the 1 expected below comes from the program and not from cat.
  const ShellRun sign = Shell("cat " + ShellQuote(dir + "/wrong") + " | " + Cli() + " firmar --lector " +
                              ShellQuote(card.Reader()) + " --pin-desde - --certificado 2 " +
                              ShellQuote(dir + "/contrato.pdf") + " " + ShellQuote(dir + "/otro.pdf"));
  EXPECT_EQ(sign.status, 1);
  EXPECT_NE(sign.output.find("PIN incorrecto: quedan 2 intento(s)."), std::string::npos) << sign.output;
  EXPECT_EQ(sign.output.find("quedan 1"), std::string::npos) << sign.output;
  EXPECT_EQ(sign.output.find("0000"), std::string::npos);
  // Two PDFs were given, yet the card must have seen a single VERIFY: the refused PIN may not be
  // tried again for the second file.
  const std::vector<std::string> log = card.Log();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("0020"); }),
            1);
}

TEST_F(CliCardTest, WithoutPcscdTheServiceIsReportedAsStopped) {
  const ShellRun run =
      Shell("PCSCLITE_CSOCK_NAME=" + ShellQuote(dir + "/no-pcscd.comm") + " " + Cli() + " lectores");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.output,
      "El servicio de tarjetas (pcscd) no está en marcha: inícielo con 'sudo systemctl start pcscd'.\n");
  const ShellRun list =
      Shell("PCSCLITE_CSOCK_NAME=" + ShellQuote(dir + "/no-pcscd.comm") + " " + Cli() + " certificados");
  EXPECT_EQ(list.output, "DNIe: sin lector\n");
}

}  // namespace
