// SPDX-License-Identifier: GPL-3.0-or-later
// ECDSA (P-256, P-384, P-521) and RSA-PSS signatures made by `openssl cms`
// under certificates that an ECDSA or an RSA-PSS authority signed: each one
// "válida" in `verificar` with that authority trusted, and "firma rota" once
// its signature value or its signed attributes are touched.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <ostream>
#include <string>

#include "crypto/hex.h"
#include "pdf/sign/sign_pdf.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/shell_run.h"

namespace {

using testpdf::AsBytes;
using testpdf::AsText;
using testpdf::ReadFile;
using testpdf::WriteFile;

std::string Q(const std::string& path) { return "'" + path + "'"; }
std::string Cli() { return std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli"; }

struct Signer {
  const char* name;
  const char* caKey;      // openssl req -newkey argument of the authority
  const char* caSigopt;   // how the authority signs certificates
  const char* key;        // the signer's key
  const char* cmsKeyopt;  // how openssl cms signs
};

// The authority's key, how it signs certificates, the signer's key, how it signs.
const Signer kSigners[] = {
    {"p256", "ec -pkeyopt ec_paramgen_curve:P-256", "", "ec -pkeyopt ec_paramgen_curve:P-256", ""},
    {"p384", "ec -pkeyopt ec_paramgen_curve:P-256", "", "ec -pkeyopt ec_paramgen_curve:P-384", "-md sha384"},
    {"p521", "ec -pkeyopt ec_paramgen_curve:P-384", "", "ec -pkeyopt ec_paramgen_curve:P-521", "-md sha512"},
    {"pss", "rsa:2048", "-sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:32", "rsa:2048",
     "-keyopt rsa_padding_mode:pss"},
    {"pss-sal20", "rsa:3072", "", "rsa:3072", "-keyopt rsa_padding_mode:pss -keyopt rsa_pss_saltlen:20"},
};

void PrintTo(const Signer& s, std::ostream* out) { *out << s.name; }

class Algorithms : public ::testing::TestWithParam<Signer> {
 protected:
  void SetUp() override { dir_ = testpdf::TempDir(); }

  // The authority and its signer, both valid for 30 days.
  void MakeKeys(const Signer& s) {
    const std::string script = "cd " + Q(dir_) +
                               " && set -e\n"
                               "openssl req -x509 -newkey " +
                               s.caKey + " " + s.caSigopt +
                               " -nodes -days 30 -keyout ca.key -out ca.pem "
                               "-subj '/CN=Autoridad de Curvas' -addext basicConstraints=critical,CA:TRUE "
                               "-addext keyUsage=critical,keyCertSign\n"
                               "openssl req -newkey " +
                               s.key +
                               " -nodes -keyout signer.key -out signer.csr -subj '/CN=Eva Curva'\n"
                               "printf 'keyUsage=critical,digitalSignature,nonRepudiation\\n' > ext\n"
                               "openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
                               "-days 30 -extfile ext " +
                               s.caSigopt + " -out signer.pem\n";
    const ShellRun run = RunShell(script);
    ASSERT_EQ(run.status, 0) << run.output;
  }

  // A one-page document with one signature whose CMS openssl makes over the
  // byte ranges; returns the PDF text and where the CMS's hex begins.
  std::string SignedByOpenssl(const Signer& s, size_t& hexAt, size_t& cmsBytes) {
    constexpr size_t kReserved = 8192;
    const std::string placeholder = "[0 0000000000 0000000000 0000000000]";
    testpdf::PdfOptions options;
    options.catalogExtra = " /AcroForm 20 0 R";
    options.pageExtra = " /Annots [21 0 R]";
    options.extraObjects = {
        {20, "<< /Fields [21 0 R] /SigFlags 3 >>"},
        {21,
         "<< /FT /Sig /T (Firma) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 4 0 R /F 132 /V 22 0 R >>"},
        {22, "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached /M (" +
                 PdfSigningDate(UtcSigningText(std::time(nullptr))) + ") /ByteRange " + placeholder +
                 " /Contents <" + std::string(2 * kReserved, '0') + "> >>"}};
    std::string text = AsText(MakePdf(options));
    const size_t open = text.find("/Contents <") + 10;
    const size_t close = text.find('>', open);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "[0 %010zu %010zu %010zu]", open, close + 1,
                  text.size() - close - 1);
    text.replace(text.find(placeholder), placeholder.size(), numbers);
    WriteFile(dir_ + "/range.bin", AsBytes(text.substr(0, open) + text.substr(close + 1)));
    const ShellRun cms = RunShell(
        "cd " + Q(dir_) + " && openssl cms -sign -binary -outform DER -signer signer.pem -inkey signer.key " +
        s.cmsKeyopt + " -in range.bin -out cms.der");
    EXPECT_EQ(cms.status, 0) << cms.output;
    const std::string hex = HexEncode(ReadFile(dir_ + "/cms.der"));
    text.replace(open + 1, hex.size(), hex);
    hexAt = open + 1;
    cmsBytes = hex.size() / 2;
    return text;
  }

  ShellRun Verify(const std::string& text, const std::string& name) {
    WriteFile(dir_ + "/" + name, AsBytes(text));
    return RunShell("XDG_CONFIG_HOME=" + Q(dir_ + "/config") + " " + Cli() + " verificar --confianza " +
                    Q(dir_ + "/ca.pem") + " " + Q(dir_ + "/" + name));
  }

  std::string dir_;
};

// Flips the low bit of the byte whose hex digits start at `at`.
void FlipByte(std::string& text, size_t at) {
  const char* digits = "0123456789ABCDEF";
  const size_t low = std::string(digits).find(text[at + 1]);
  text[at + 1] = digits[low ^ 1];
}

TEST_P(Algorithms, OpensslSignaturesAreValidAndTouchedOnesBroken) {
  const Signer& s = GetParam();
  MakeKeys(s);
  size_t hexAt = 0, cmsBytes = 0;
  const std::string text = SignedByOpenssl(s, hexAt, cmsBytes);
  ASSERT_GT(cmsBytes, 0u);

  const ShellRun good = Verify(text, "firmado.pdf");
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_NE(good.output.find("Firma 1 (Firma): válida\n"), std::string::npos) << good.output;
  EXPECT_NE(good.output.find("cadena: Eva Curva ← Autoridad de Curvas"), std::string::npos) << good.output;
  // pdfsig agrees that the signature holds.
  EXPECT_NE(RunShell("pdfsig " + Q(dir_ + "/firmado.pdf")).output.find("Signature is Valid."),
            std::string::npos);

  // The signature value ends the CMS (no unsigned attributes): its last byte.
  std::string value = text;
  FlipByte(value, hexAt + 2 * (cmsBytes - 1));
  const ShellRun broken = Verify(value, "valor.pdf");
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.output.find("Firma 1 (Firma): firma rota\n"), std::string::npos) << broken.output;
  EXPECT_NE(broken.output.find("no corresponde a la clave del certificado"), std::string::npos)
      << broken.output;

  // The signing time among the signed attributes: the digest of the document
  // still holds, the signature over the attributes does not.
  std::string attribute = text;
  const size_t time = attribute.find("06092A864886F70D010905", hexAt);
  ASSERT_NE(time, std::string::npos);
  FlipByte(attribute, time + 22 + 8 + 2 * 11);  // SET, UTCTime header, then a digit of the seconds
  const ShellRun touched = Verify(attribute, "atributos.pdf");
  EXPECT_EQ(touched.status, 1);
  EXPECT_NE(touched.output.find("Firma 1 (Firma): firma rota\n"), std::string::npos) << touched.output;
}

INSTANTIATE_TEST_SUITE_P(Keys, Algorithms, ::testing::ValuesIn(kSigners),
                         [](const ::testing::TestParamInfo<Signer>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
