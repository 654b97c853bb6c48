// sellora-cli as a user runs it: exit statuses, the exact status lines, its
// refusals, and signatures that pdfsig accepts, also under a Spanish locale.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/shell.h"

namespace {

namespace fs = std::filesystem;

const std::string kCli = std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct CliRun {
  int status = -1;
  std::string out, err;
};

// A fresh directory with a password file, PKCS#12 files (RSA and EC) and two
// small PDFs, made once for the binary and copied per test.
const std::string& Fixtures() {
  static const std::string dir = [] {
    const std::string d = std::string(SELLORA_BINARY_DIR) + "/test-tmp/cli_fixtures_" +
                          std::to_string(getpid());
    fs::remove_all(d);
    fs::create_directories(d);
    std::ofstream(d + "/pass") << "clave secreta\n";
    const std::string pdf =
        "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
        "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>\nendobj\n";
    const size_t xref = pdf.size();
    std::string xrefText = "xref\n0 4\n0000000000 65535 f \n";
    for (size_t offset : {size_t{9}, pdf.find("2 0 obj"), pdf.find("3 0 obj")}) {
      const std::string number = std::to_string(offset);
      xrefText += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    const std::string whole = pdf + xrefText + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" +
                              std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(d + "/a.pdf", std::ios::binary) << whole;
    std::ofstream(d + "/b.pdf", std::ios::binary) << whole;
    std::ofstream(d + "/texto.pdf") << "no soy un PDF";
    const std::string make =
        "cd " + ShellQuote(d) + " && ("
        "openssl req -x509 -newkey rsa:2048 -nodes -utf8 -days 30 -keyout k.pem -out c.pem "
        "-subj '/CN=Lucía Ordóñez/O=Pruebas' && "
        "openssl pkcs12 -export -inkey k.pem -in c.pem -passout file:pass -out firma.pfx && "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 "
        "-keyout ke.pem -out ce.pem -subj '/CN=Curva' && "
        "openssl pkcs12 -export -inkey ke.pem -in ce.pem -passout file:pass -out ec.pfx"
        ") >/dev/null 2>&1";
    EXPECT_EQ(std::system(make.c_str()), 0);
    return d;
  }();
  return dir;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::string(SELLORA_BINARY_DIR) + "/test-tmp/cli_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::copy(Fixtures(), dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the CLI in the test directory; `prefix` may set environment variables.
  CliRun Run(const std::string& args, const std::string& stdinText = "",
             const std::string& prefix = "") {
    std::ofstream(dir_ + "/stdin") << stdinText;
    const std::string command = "cd " + ShellQuote(dir_) + " && " + prefix + " " +
                                ShellQuote(kCli) + " " + args +
                                " <stdin >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    CliRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(dir_ + "/stdout.txt");
    run.err = Slurp(dir_ + "/stderr.txt");
    return run;
  }

  std::string Pdfsig(const std::string& file) {
    const std::string command = "pdfsig " + ShellQuote(dir_ + "/" + file) + " > " +
                                ShellQuote(dir_ + "/pdfsig.txt") + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()) == -1, false);
    return Slurp(dir_ + "/pdfsig.txt");
  }

  std::string Signed(const std::string& file) {
    return "Firmado: " + file + "  (" + std::to_string(fs::file_size(dir_ + "/" + file)) +
           " bytes)\n";
  }

  std::string dir_;
};

TEST_F(Cli, HelpVersionAndUsageErrors) {
  CliRun run = Run("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("sellora-cli firmar [opciones] ENTRADA.pdf"), std::string::npos);
  EXPECT_EQ(Run("--version").out, "sellora-cli 0.1.0\n");
  const char* usage[] = {
      "",
      "volar",
      "firmar --p12 firma.pfx",
      "firmar --p12 firma.pfx --color rojo a.pdf",
      "firmar --p12 firma.pfx --salida x.pdf a.pdf b.pdf",
      "firmar --p12 firma.pfx --sello lateral a.pdf",
      "firmar --p12 firma.pfx --sello paginas: a.pdf",
      "firmar a.pdf",
      "firmar --p12 firma.pfx --p12 firma.pfx a.pdf",
      "firmar --p12",
  };
  for (const char* args : usage) {
    run = Run(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out, "") << args;
    EXPECT_NE(run.err.find("(sellora-cli --help)"), std::string::npos) << args << run.err;
  }
  EXPECT_FALSE(fs::exists(dir_ + "/a_firmao.pdf"));
}

TEST_F(Cli, SignsBesideTheSourceAndNeverOverwrites) {
  CliRun run = Run("firmar --p12 firma.pfx --contrasena-desde pass a.pdf");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Signed("a_firmao.pdf"));
  EXPECT_EQ(run.err, "");
  const std::string pdfsig = Pdfsig("a_firmao.pdf");
  EXPECT_NE(pdfsig.find("Signature is Valid."), std::string::npos) << pdfsig;
  EXPECT_NE(pdfsig.find("Lucía Ordóñez"), std::string::npos) << pdfsig;

  run = Run("firmar --p12 firma.pfx --contrasena-desde pass a.pdf");
  EXPECT_EQ(run.out, Signed("a_firmao2.pdf"));

  const std::string before = Slurp(dir_ + "/b.pdf");
  run = Run("firmar --p12 firma.pfx --contrasena-desde pass --salida b.pdf a.pdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ya existe b.pdf: no se sobrescribe; elija otra --salida.\n");
  EXPECT_EQ(Slurp(dir_ + "/b.pdf"), before);
}

TEST_F(Cli, ConcurrentRunsAndWhateverStandsAtTheNameEachGetTheirOwnCopy) {
  fs::create_symlink("no-existe.pdf", dir_ + "/a_firmao.pdf");
  const std::string one = ShellQuote(kCli) + " firmar --p12 firma.pfx --contrasena-desde pass a.pdf";
  const CliRun run = Run("--version", "", "(" + one + " & " + one + " & " + one + " & wait) >runs.txt 2>&1;");
  ASSERT_EQ(run.status, 0);
  const std::string runs = Slurp(dir_ + "/runs.txt");
  for (const char* name : {"a_firmao2.pdf", "a_firmao3.pdf", "a_firmao4.pdf"}) {
    EXPECT_NE(runs.find(Signed(name)), std::string::npos) << runs;
    EXPECT_NE(Pdfsig(name).find("Signature is Valid."), std::string::npos) << name;
  }
  EXPECT_TRUE(fs::is_symlink(dir_ + "/a_firmao.pdf"));
  EXPECT_FALSE(fs::exists(dir_ + "/no-existe.pdf"));
}

TEST_F(Cli, InputsThatAreNoRegularFileAndImpossiblePageListsAreRefusedAtOnce) {
  ASSERT_EQ(mkfifo((dir_ + "/tuberia.pdf").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir_ + "/clave.fifo").c_str(), 0600), 0);
  const struct {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"firmar --p12 firma.pfx --contrasena-desde pass tuberia.pdf", 1,
       "tuberia.pdf no es un fichero normal"},
      {"firmar --p12 firma.pfx --contrasena-desde pass /tmp", 1, "/tmp no es un fichero normal"},
      {"firmar --p12 firma.pfx --contrasena-desde /dev/zero a.pdf", 1,
       "/dev/zero no es un fichero normal"},
      {"firmar --p12 firma.pfx --contrasena-desde clave.fifo a.pdf", 1,
       "clave.fifo no es un fichero normal"},
      {"firmar --p12 firma.pfx --contrasena-desde pass --sello paginas:999 a.pdf", 2,
       "a.pdf: La página 999 no existe: el documento tiene 1 página."},
      {"firmar --p12 firma.pfx --contrasena-desde pass --sello paginas:3-1 a.pdf", 2,
       "Escriba páginas como 1, 3, 5-8."},
  };
  for (const auto& c : cases) {
    const CliRun run = Run(c.args, "", "timeout 20");
    EXPECT_EQ(run.status, c.status) << c.args << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << run.err;
  }
  EXPECT_FALSE(fs::exists(dir_ + "/a_firmao.pdf"));
  EXPECT_FALSE(fs::exists(dir_ + "/tuberia_firmao.pdf"));
}

TEST_F(Cli, SeveralInputsReportProgressAndTheFailuresAmongThem) {
  const CliRun run =
      Run("firmar --p12 firma.pfx --contrasena-desde - --sello invisible a.pdf texto.pdf b.pdf",
          "clave secreta\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Signed("a_firmao.pdf") + Signed("b_firmao.pdf"));
  EXPECT_EQ(run.err, "[1/3] a.pdf\n[2/3] texto.pdf\ntexto.pdf no es un PDF.\n[3/3] b.pdf\n");
  EXPECT_FALSE(fs::exists(dir_ + "/texto_firmao.pdf"));
}

TEST_F(Cli, WrongPasswordAndNonRsaKeysSignNothing) {
  CliRun run = Run("firmar --p12 firma.pfx --contrasena-desde - a.pdf", "otra\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "openssl no extrajo ningun certificado del PKCS#12 (contraseña incorrecta o "
                     "fichero dañado).\n");
  run = Run("firmar --p12 ec.pfx --contrasena-desde pass a.pdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "el certificado elegido no es de firma RSA; este motor solo firma con RSA "
                     "(PKCS#1 v1.5 + SHA-256).\n");
  EXPECT_FALSE(fs::exists(dir_ + "/a_firmao.pdf"));
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".sellora-", 0), std::string::npos);
  }
}

TEST_F(Cli, ASpanishLocaleGivesTheSameValidSignature) {
  const CliRun run = Run("firmar --p12 firma.pfx --contrasena-desde pass --sello paginas:1 "
                         "--nombre 'Íñigo Peña' --razon 'Conforme' --lugar 'Cusco' a.pdf",
                         "", "LC_ALL=es_ES.UTF-8");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string pdfsig = Pdfsig("a_firmao.pdf");
  EXPECT_NE(pdfsig.find("Signature is Valid."), std::string::npos) << pdfsig;
  const std::string signedPdf = Slurp(dir_ + "/a_firmao.pdf");
  EXPECT_NE(signedPdf.find("/Ft0 7.5 Tf"), std::string::npos);
  EXPECT_NE(signedPdf.find("(\xCD\xF1igo Pe\xF1""a)"), std::string::npos);  // WinAnsi bytes
}

}  // namespace
