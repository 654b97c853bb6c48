// SPDX-License-Identifier: GPL-3.0-or-later
// Real PKCS#11 tokens: a SoftHSM2 token made at test time (its own config
// and folder, never the user's), holding an RSA and an EC key with
// certificates an authority issued, imported with softhsm2-util and
// pkcs11-tool. Listed by `certificados` (named with --pkcs11 and registered
// with p11-kit), signed from the command line (pdfsig, openssl cms and
// `verificar` accept every output), a wrong PIN that says the tries left
// and writes nothing, a locked PIN said before asking, and a batch of ten
// documents that logs in once (C_Login counted by OpenSC's pkcs11-spy).
// SoftHSM2's package registers it with p11-kit, so the registered path is
// the real one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/cms_verify.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

std::string Q(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
std::string Cli() { return std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli"; }

std::string Trim(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The package's files, not a machine's.
std::string PackagedFile(const std::string& package, const std::string& name) {
  return Trim(ShellOutput("dpkg -L " + package + " 2>/dev/null | grep '/" + name + "$' | head -1"));
}

constexpr const char* kToken = "Sellora Pruebas";
constexpr const char* kPin = "123456";

class SoftHsm : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testpdf::TempDir();
    module_ = PackagedFile("libsofthsm2", "libsofthsm2.so");
    ASSERT_FALSE(module_.empty()) << "libsofthsm2 is not installed";
    // Everything the token and the authority need, in the test's folder.
    const std::string script =
        "cd " + Q(dir_) +
        " && set -e\n"
        "mkdir tokens home\n"
        "printf 'directories.tokendir = %s/tokens\\nobjectstore.backend = file\\nlog.level = ERROR\\n' "
        "\"$PWD\" "
        "> softhsm2.conf\n"
        "export SOFTHSM2_CONF=$PWD/softhsm2.conf\n"
        "softhsm2-util --init-token --free --label '" +
        std::string(kToken) + "' --pin " + kPin +
        " --so-pin 87654321 >/dev/null\n"
        "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout ca.key -out ca.pem -subj '/CN=Autoridad "
        "de Tokens' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign "
        "2>/dev/null\n"
        "printf 'keyUsage=critical,digitalSignature,nonRepudiation\\n' > ext\n"
        "for k in rsa ec; do\n"
        "  if [ $k = rsa ]; then spec=rsa:2048; id=01; else spec='ec -pkeyopt ec_paramgen_curve:P-256'; "
        "id=02; "
        "fi\n"
        "  openssl req -newkey $spec -nodes -keyout $k.key -out $k.csr -subj \"/CN=Token $k\" 2>/dev/null\n"
        "  openssl x509 -req -in $k.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -extfile ext "
        "-outform DER -out $k.der 2>/dev/null\n"
        "  openssl pkcs8 -topk8 -nocrypt -in $k.key -out $k.p8\n"
        "  softhsm2-util --import $k.p8 --token '" +
        kToken + "' --label $k --id $id --pin " + kPin +
        " >/dev/null\n"
        "  pkcs11-tool --module " +
        Q(module_) + " --token-label '" + kToken + "' --login --pin " + kPin +
        " --write-object $k.der --type cert --id $id --label $k >/dev/null\n"
        "done\n"
        "printf '%s\\n' " +
        kPin +
        " > pin\n"
        "echo 000000 > wrong\n";
    const ShellRun run = RunShell(script);
    ASSERT_EQ(run.status, 0) << run.output;
    for (int i = 0; i < 10; ++i)
      testpdf::WriteFile(dir_ + "/doc" + std::to_string(i) + ".pdf", testpdf::MakePdf());
  }

  // The CLI with the token's config (SoftHSM2 registers itself with p11-kit,
  // so the token is found without --pkcs11 too) and a home of its own (no
  // Firefox profile).
  ShellRun Run(const std::string& args, const std::string& env = "") {
    return RunShell("cd " + Q(dir_) + " && " + env + " SOFTHSM2_CONF=" + Q(dir_ + "/softhsm2.conf") +
                    " HOME=" + Q(dir_ + "/home") + " " + Cli() + " " + args);
  }

  std::string Id(const char* key) { return std::string("token:") + kToken + "/" + key; }

  std::string dir_, module_;
};

TEST_F(SoftHsm, ListedWhenNamedAndWhenRegistered) {
  for (const bool registered : {false, true}) {
    SCOPED_TRACE(registered);
    const ShellRun list = registered ? Run("certificados") : Run("certificados --pkcs11 " + Q(module_));
    EXPECT_EQ(list.status, 0) << list.output;
    for (const char* key : {"rsa", "ec"}) {
      const std::string id = Id(std::string(key) == "rsa" ? "01" : "02");
      EXPECT_NE(list.output.find(std::string("\tToken: ") + kToken + "\t" + kToken + " · Token " + key +
                                 "\tAutoridad de Tokens\t"),
                std::string::npos)
          << list.output;
      EXPECT_NE(list.output.find("\t" + id + "\n"), std::string::npos) << list.output;
    }
    EXPECT_NE(list.output.find("Tokens y navegador: 2 certificado(s)"), std::string::npos) << list.output;
  }
}

TEST_F(SoftHsm, RsaAndEcKeysSignThatEveryValidatorAccepts) {
  // RSA PKCS#1 v1.5, RSA-PSS (CKM_SHA256_RSA_PKCS_PSS) and ECDSA (CKM_ECDSA).
  for (const std::string& args :
       {std::string(" --certificado ") + Q(Id("01")), " --esquema-rsa pss --certificado " + Q(Id("01")),
        std::string(" --certificado ") + Q(Id("02"))}) {
    SCOPED_TRACE(args);
    fs::remove(dir_ + "/doc0_firmao.pdf");
    const ShellRun sign = Run("firmar" + args + " --pin-desde pin --pkcs11 " + Q(module_) + " doc0.pdf");
    ASSERT_EQ(sign.status, 0) << sign.output;
    EXPECT_EQ(sign.output.find(kPin), std::string::npos) << "the PIN is never shown";
    const std::string output = dir_ + "/doc0_firmao.pdf";
    EXPECT_NE(RunShell("pdfsig " + Q(output)).output.find("Signature is Valid."), std::string::npos);
    const ShellRun cms =
        VerifyLastSignature(output, dir_, "-CAfile " + Q(dir_ + "/ca.pem") + " -purpose any");
    EXPECT_EQ(cms.status, 0) << cms.output;
    const ShellRun verified = Run("verificar --confianza ca.pem doc0_firmao.pdf");
    EXPECT_EQ(verified.status, 0) << verified.output;
    EXPECT_NE(verified.output.find("Firma 1 (Signature1): válida\n"), std::string::npos) << verified.output;
  }
}

TEST_F(SoftHsm, AWrongPinSaysSoAndWritesNothing) {
  const ShellRun sign = Run("firmar --certificado " + Q(Id("01")) + " --pin-desde wrong --pkcs11 " +
                            Q(module_) + " doc0.pdf doc1.pdf");
  EXPECT_EQ(sign.status, 1);
  EXPECT_NE(sign.output.find("PIN incorrecto; quedan pocos intentos antes de que el token se bloquee."),
            std::string::npos)
      << sign.output;
  EXPECT_EQ(sign.output.find("000000"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ + "/doc0_firmao.pdf"));
  EXPECT_FALSE(fs::exists(dir_ + "/doc1_firmao.pdf"));
}

// After a wrong PIN SoftHSM2 says the count is low: the next run says so
// before the PIN is read, and a right PIN still signs.
TEST_F(SoftHsm, ALowCountIsSaidBeforeThePin) {
  ASSERT_EQ(
      Run("firmar --certificado " + Q(Id("01")) + " --pin-desde wrong --pkcs11 " + Q(module_) + " doc0.pdf")
          .status,
      1);
  const ShellRun sign =
      Run("firmar --certificado " + Q(Id("01")) + " --pin-desde pin --pkcs11 " + Q(module_) + " doc0.pdf");
  EXPECT_EQ(sign.status, 0) << sign.output;
  EXPECT_EQ(sign.output.find("quedan pocos intentos antes de que el token se bloquee.\n"), 0u) << sign.output;
}

// A token whose PIN is locked (SoftHSM2 keeps the token's flags in its
// token.object: CKF_USER_PIN_LOCKED set there) is said so, and no login is
// tried (pkcs11-spy sees none).
TEST_F(SoftHsm, ALockedPinIsSaidAndNeverTried) {
  const std::string lock =
      "import glob,struct\n"
      "p=glob.glob('tokens/*/token.object')[0]\n"
      "d=bytearray(open(p,'rb').read())\n"
      "i=d.find(struct.pack('>QQ',0x8000534B,2))\n"
      "assert i>0\n"
      "v=struct.unpack('>Q',d[i+16:i+24])[0]|0x40000\n"
      "d[i+16:i+24]=struct.pack('>Q',v)\n"
      "open(p,'wb').write(d)\n";
  testpdf::WriteFile(dir_ + "/lock.py", testpdf::AsBytes(lock));
  ASSERT_EQ(RunShell("cd " + Q(dir_) + " && python3 lock.py").status, 0);
  const std::string spy = PackagedFile("opensc-pkcs11", "pkcs11-spy.so");
  const ShellRun sign =
      Run("firmar --certificado " + Q(Id("01")) + " --pin-desde pin --pkcs11 " + Q(spy) + " doc0.pdf",
          "PKCS11SPY=" + Q(module_) + " PKCS11SPY_OUTPUT=" + Q(dir_ + "/spy.log"));
  EXPECT_EQ(sign.status, 1);
  EXPECT_NE(sign.output.find("el PIN del token está bloqueado: no se le pedirá."), std::string::npos)
      << sign.output;
  EXPECT_FALSE(fs::exists(dir_ + "/doc0_firmao.pdf"));
  const std::string log = testpdf::AsText(testpdf::ReadFile(dir_ + "/spy.log"));
  EXPECT_NE(log.find("C_GetTokenInfo"), std::string::npos);
  EXPECT_EQ(log.find("C_Login"), std::string::npos);
}

// pkcs11-spy in front of SoftHSM records every call: ten documents, one login.
TEST_F(SoftHsm, ABatchOfTenLogsInOnce) {
  const std::string spy = PackagedFile("opensc-pkcs11", "pkcs11-spy.so");
  ASSERT_FALSE(spy.empty()) << "OpenSC's pkcs11-spy is not installed";
  std::string inputs;
  for (int i = 0; i < 10; ++i) inputs += " doc" + std::to_string(i) + ".pdf";
  const ShellRun sign =
      Run("firmar --certificado " + Q(Id("02")) + " --pin-desde pin --pkcs11 " + Q(spy) + inputs,
          "PKCS11SPY=" + Q(module_) + " PKCS11SPY_OUTPUT=" + Q(dir_ + "/spy.log"));
  ASSERT_EQ(sign.status, 0) << sign.output;
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(fs::exists(dir_ + "/doc" + std::to_string(i) + "_firmao.pdf")) << i;
  const std::string log = testpdf::AsText(testpdf::ReadFile(dir_ + "/spy.log"));
  size_t logins = 0, signs = 0;
  for (size_t at = log.find("C_Login"); at != std::string::npos; at = log.find("C_Login", at + 1)) ++logins;
  for (size_t at = log.find("C_Sign\n"); at != std::string::npos; at = log.find("C_Sign\n", at + 1)) ++signs;
  EXPECT_EQ(logins, 1u);
  EXPECT_GE(signs, 10u);
}

}  // namespace
