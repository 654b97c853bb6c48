// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's certificate store: NSS databases made with certutil and
// pk12util (one without a master password, one with), as Firefox keeps
// them. Found in a Firefox profile of the home and named with --nss;
// listed by `certificados`, signed from the command line (pdfsig, openssl
// cms and `verificar` accept the output); a wrong master password says so
// and writes nothing; the database is only read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/cms_verify.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

std::string Q(const std::string& text) { return "'" + text + "'"; }
std::string Cli() { return std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli"; }

class NssStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testpdf::TempDir();
    const std::string script =
        "cd " + Q(dir_) +
        " && set -e\n"
        "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout ca.key -out ca.pem -subj '/CN=Autoridad "
        "NSS' "
        "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign 2>/dev/null\n"
        "printf 'keyUsage=critical,digitalSignature,nonRepudiation\\n' > ext\n"
        "echo clave > pw\n"
        // An EC key for the profile, an RSA key behind the master password.
        "issue() {\n"
        "  openssl req -newkey $2 -nodes -keyout $1.key -out $1.csr -subj \"/CN=$3\" 2>/dev/null\n"
        "  openssl x509 -req -in $1.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -extfile ext "
        "-out $1.pem 2>/dev/null\n"
        "  openssl pkcs12 -export -inkey $1.key -in $1.pem -certfile ca.pem -name \"$3\" -passout file:pw "
        "-out $1.p12\n"
        "}\n"
        "issue u 'ec -pkeyopt ec_paramgen_curve:P-256' 'Usuaria Firefox'\n"
        "issue m rsa:2048 'Usuario Maestro'\n"
        // A Firefox profile in the home, without a master password.
        "p=home/.mozilla/firefox/ab12.default-release; mkdir -p $p\n"
        "certutil -N -d sql:$p --empty-password\n"
        "pk12util -i u.p12 -d sql:$p -w pw >/dev/null\n"
        // Another database, with one.
        "mkdir maestra; echo 'contraseña maestra' > mp; echo otra > mala\n"
        "certutil -N -d sql:maestra -f mp\n"
        "pk12util -i m.p12 -d sql:maestra -w pw -k mp >/dev/null\n";
    const ShellRun run = RunShell(script);
    ASSERT_EQ(run.status, 0) << run.output;
    testpdf::WriteFile(dir_ + "/doc.pdf", testpdf::MakePdf());
  }

  ShellRun Run(const std::string& args) {
    return RunShell("cd " + Q(dir_) + " && HOME=" + Q(dir_ + "/home") + " " + Cli() + " " + args);
  }

  std::string Sums() {
    return ShellOutput("cd " + Q(dir_) + " && md5sum home/.mozilla/firefox/*/* maestra/*");
  }

  std::string dir_;
};

TEST_F(NssStore, ProfilesAreFoundListedAndOnlyRead) {
  const std::string before = Sums();
  const ShellRun list = Run("certificados --nss maestra");
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_NE(
      list.output.find("\tNavegador: ab12.default-release\tNavegador · Usuaria Firefox\tAutoridad NSS\t"),
      std::string::npos)
      << list.output;
  EXPECT_NE(list.output.find("\tnss:ab12.default-release/Usuaria Firefox\n"), std::string::npos)
      << list.output;
  // Behind a master password the certificate is listed too (its key is
  // found at the login).
  EXPECT_NE(list.output.find("\tNavegador: maestra\t"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("\tnss:maestra/Usuario Maestro\n"), std::string::npos) << list.output;
  EXPECT_EQ(list.output.find("Autoridad NSS\tAutoridad NSS"), std::string::npos)
      << "the authority is not listed";
  EXPECT_EQ(Sums(), before);
}

TEST_F(NssStore, SignedWithAndWithoutAMasterPassword) {
  const std::string before = Sums();
  struct Case {
    std::string args;
  } cases[] = {
      {"--certificado 'nss:ab12.default-release/Usuaria Firefox'"},
      {"--certificado 'nss:maestra/Usuario Maestro' --nss maestra --pin-desde mp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove(dir_ + "/doc_firmao.pdf");
    const ShellRun sign = Run("firmar " + c.args + " doc.pdf");
    ASSERT_EQ(sign.status, 0) << sign.output;
    EXPECT_EQ(sign.output.find("contraseña maestra"), std::string::npos) << "never shown";
    const std::string output = dir_ + "/doc_firmao.pdf";
    EXPECT_NE(RunShell("pdfsig " + Q(output)).output.find("Signature is Valid."), std::string::npos);
    const ShellRun cms =
        VerifyLastSignature(output, dir_, "-CAfile " + Q(dir_ + "/ca.pem") + " -purpose any");
    EXPECT_EQ(cms.status, 0) << cms.output;
    const ShellRun verified = Run("verificar --confianza ca.pem doc_firmao.pdf");
    EXPECT_EQ(verified.status, 0) << verified.output;
    EXPECT_NE(verified.output.find(": válida\n"), std::string::npos) << verified.output;
  }
  fs::remove(dir_ + "/doc_firmao.pdf");
  const ShellRun wrong =
      Run("firmar --certificado 'nss:maestra/Usuario Maestro' --nss maestra --pin-desde mala doc.pdf");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(
      wrong.output.find("la contraseña maestra del almacén de certificados del navegador es incorrecta."),
      std::string::npos)
      << wrong.output;
  EXPECT_FALSE(fs::exists(dir_ + "/doc_firmao.pdf"));
  EXPECT_EQ(Sums(), before);
}

}  // namespace
