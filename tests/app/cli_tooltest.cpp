// SPDX-License-Identifier: GPL-3.0-or-later
// sellora-cli as a user runs it: exit statuses, the exact status lines, its
// refusals, and signatures that pdfsig accepts, also under a Spanish locale.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "base/shell.h"
#include "base/version.h"
#include "tests/support/cms_verify.h"
#include "tests/support/local_tsa.h"
#include "tests/support/shell_run.h"
#include "tests/support/time_zone.h"

namespace {

namespace fs = std::filesystem;

// Run changes into the test directory before it starts the program, so this path has to be
// absolute; a relative one would no longer lead to the binary.
const std::string kCli = std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli";

// Binary mode keeps the PDF bytes as they are for comparisons and searches. A file that cannot be
// opened reads as an empty string, so a test that looks for text in it fails at that search and
// not here.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The result of one Run: both streams apart, because the tests check which of the two a message
// goes to. A status of -1 means that no normal exit was seen.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// A fresh directory with a password file, PKCS#12 files (RSA and EC) and two
// small PDFs, made once for the binary and copied per test.
const std::string& Fixtures() {
  static const std::string dir = [] {
    const std::string d =
        std::string(SELLORA_BINARY_DIR) + "/test-tmp/cli_fixtures_" + std::to_string(getpid());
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
        "cd " + ShellQuote(d) +
        " && ("
        "openssl req -x509 -newkey rsa:2048 -nodes -utf8 -days 30 -keyout k.pem -out c.pem "
        "-subj '/CN=Lucía Ordóñez/O=Pruebas' && "
        "openssl pkcs12 -export -inkey k.pem -in c.pem -passout file:pass -out firma.pfx && "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 "
        "-keyout ke.pem -out ce.pem -subj '/CN=Curva' && "
        "openssl pkcs12 -export -inkey ke.pem -in ce.pem -passout file:pass -out ec.pfx && "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-384 -nodes -days 30 "
        "-keyout ke384.pem -out ce384.pem -subj '/CN=Curva 384' && "
        "openssl pkcs12 -export -inkey ke384.pem -in ce384.pem -passout file:pass -out ec384.pfx && "
        // A key of a kind Sellora does not sign with.
        "openssl req -x509 -newkey ed25519 -nodes -days 30 -keyout ked.pem -out ced.pem -subj '/CN=Edwards' "
        "&& "
        "openssl pkcs12 -export -inkey ked.pem -in ced.pem -passout file:pass -out ed.pfx && "
        // Root, intermediate and leaf: a PKCS#12 holding the whole chain.
        "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout rk.pem -out raiz.pem"
        " -subj /CN=Raiz -addext basicConstraints=critical,CA:TRUE && "
        "openssl req -newkey rsa:2048 -nodes -keyout ik.pem -out i.csr -subj /CN=Intermedia && "
        "printf 'basicConstraints=critical,CA:TRUE\\n' > ca.ext && "
        "openssl x509 -req -in i.csr -CA raiz.pem -CAkey rk.pem -CAcreateserial -days 30"
        " -extfile ca.ext -out inter.pem && "
        "openssl req -newkey rsa:2048 -nodes -keyout lk.pem -out l.csr -subj /CN=Hoja && "
        "openssl x509 -req -in l.csr -CA inter.pem -CAkey ik.pem -CAcreateserial -days 30"
        " -out hoja.pem && cat inter.pem raiz.pem > cadena.pem && "
        "openssl pkcs12 -export -inkey lk.pem -in hoja.pem -certfile cadena.pem -passout file:pass"
        " -out cadena.pfx"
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
    // Leftovers of an earlier process with the same number would shift the names: with an old
    // a_firmao.pdf in place the first copy would be called a_firmao2.pdf. The copy below is not
    // recursive, which is enough because the fixtures lie flat in one folder.
    fs::remove_all(dir_);
    fs::copy(Fixtures(), dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the CLI in the test directory; `prefix` may set environment variables.
  CliRun Run(const std::string& args, const std::string& stdinText = "", const std::string& prefix = "") {
    std::ofstream(dir_ + "/stdin") << stdinText;
    const std::string command = "cd " + ShellQuote(dir_) + " && " + prefix + " " + ShellQuote(kCli) + " " +
                                args + " <stdin >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    CliRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(dir_ + "/stdout.txt");
    run.err = Slurp(dir_ + "/stderr.txt");
    return run;
  }

  std::string Pdfsig(const std::string& file, const std::string& password = "") {
    const std::string command = "pdfsig -upw " + ShellQuote(password) + " " + ShellQuote(dir_ + "/" + file) +
                                " > " + ShellQuote(dir_ + "/pdfsig.txt") + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()) == -1, false);
    return Slurp(dir_ + "/pdfsig.txt");
  }

  std::string Signed(const std::string& file) {
    return "Firmado: " + file + "  (" + std::to_string(fs::file_size(dir_ + "/" + file)) + " bytes)\n";
  }

  std::string dir_;
};

TEST_F(Cli, HelpVersionAndUsageErrors) {
  CliRun run = Run("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Uso: sellora-cli ORDEN"), std::string::npos);
  EXPECT_EQ(Run("--version")
                .out.rfind(std::string("sellora-cli ") + SELLORA_VERSION + "\nLicencia GPL-3.0-or-later", 0),
            0u);
  const char* usage[] = {
      "",
      "volar",
      "firmar --p12 firma.pfx --contrasena-desde pass",
      "firmar --p12 firma.pfx --color rojo a.pdf",
      "firmar --p12 firma.pfx --salida x.pdf a.pdf b.pdf",
      "firmar --p12 firma.pfx --sello lateral a.pdf",
      "firmar --p12 firma.pfx --sello paginas: a.pdf",
      "firmar --p12 firma.pfx --posicion centro a.pdf",
      "firmar --p12 firma.pfx --posicion 10,20,30 a.pdf",
      "firmar a.pdf",
      "firmar --p12 firma.pfx --p12 firma.pfx a.pdf",
      "firmar --p12",
  };
  for (const char* args : usage) {
    run = Run(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out, "") << args;
    EXPECT_NE(run.err.find("(sellora-cli --help, sellora-cli ORDEN --help)"), std::string::npos)
        << args << run.err;
  }
  EXPECT_FALSE(fs::exists(dir_ + "/a_firmao.pdf"));
}

// One command line and what it must show. The status also selects the stream that is searched, so
// help belongs on standard output and complaints on standard error.
struct ConventionCase {
  const char* args;
  int status;
  std::vector<const char*> shown;  // in standard output for status 0, else in standard error
  const char* hidden = nullptr;    // must appear nowhere (a secret given on the line)
};

TEST_F(Cli, HelpSuggestionsAndSecretsOnTheCommandLine) {
  const ConventionCase cases[] = {
      {"--help",
       0,
       {"firmar", "lectores", "certificados", "verificar", "ORDEN --help", "Estado de salida:\n  0  "}},
      {"-h", 0, {"Órdenes:"}},
      {"firmar --help",
       0,
       {"Uso: sellora-cli firmar --p12 FICHERO [--contrasena-desde FICHERO]",
        "sellora-cli firmar --lector NOMBRE [--pin-desde FICHERO]", "--sello MODO", "--salida FICHERO",
        "--certificado N", "Ejemplo:\n  sellora-cli firmar", "Estado de salida"}},
      {"firmar --p12 firma.pfx a.pdf --help", 0, {"Uso: sellora-cli firmar"}},  // help, no signing
      {"lectores --help", 0, {"Uso: sellora-cli lectores", "Ejemplo:", "  1  no hay ningún lector"}},
      // Each command's own exit statuses, not signing's; the JSON keys are in the manual.
      {"verificar --help",
       0,
       {"  0  todas las firmas de todos los documentos son válidas", "«man sellora-cli»"},
       "todas las entradas quedaron firmadas"},
      {"verificar --jsno a.pdf", 2, {"opción desconocida: --jsno; ¿quiso decir «--json»?"}},
      {"verificar --confianz=x a.pdf", 2, {"¿quiso decir «--confianza»?"}},
      {"certificados -h", 0, {"Uso: sellora-cli certificados", "--contrasena-desde FICHERO"}},
      {"firmr a.pdf", 2, {"orden desconocida: firmr; ¿quiso decir «firmar»?"}},
      {"certificado", 2, {"¿quiso decir «certificados»?"}},
      {"lect", 2, {"¿quiso decir «lectores»?"}},
      {"--p12 firma.pfx a.pdf", 2, {"falta la orden antes de --p12"}},
      {"firmar --p12 firma.pfx --contrasena-desde pass --sell todas a.pdf",
       2,
       {"opción desconocida: --sell; ¿quiso decir «--sello»?"}},
      {"firmar --p12 firma.pfx --contrasena-desde pass --zzz a.pdf", 2, {"opción desconocida: --zzz\n"}},
      {"firmar --p12 firma.pfx --contrasena 'clave secreta' a.pdf",
       2,
       {"--contrasena: las contraseñas y los PIN no se dan como argumento",
        "use --contrasena-desde FICHERO, o --contrasena-desde - para la entrada estándar"},
       "clave secreta"},
      {"firmar --lector X --pin=1234 a.pdf", 2, {"use --pin-desde FICHERO"}, "1234"},
      {"certificados --p12 firma.pfx --password=clave", 2, {"use --contrasena-desde FICHERO"}, "=clave"},
      // Without the option, the secret is asked at a terminal; standard input is a file here.
      {"firmar --p12 firma.pfx a.pdf",
       2,
       {"falta --contrasena-desde FICHERO (la contraseña del fichero de certificado"}},
      {"firmar --lector X a.pdf", 2, {"falta --pin-desde FICHERO (el PIN del DNIe"}},
      {"certificados --p12 firma.pfx", 2, {"falta --contrasena-desde FICHERO"}},
      {"certificados --contrasena-desde pass", 2, {"--contrasena-desde solo vale con --p12"}},
      // A missing input is said as the window says it.
      {"firmar --p12 firma.pfx --contrasena-desde pass falta.pdf",
       1,
       {"no se pudo leer falta.pdf: no existe."}},
      // A user in the URL would send the password as plain HTTP basic: refused, never echoed.
      {"firmar --p12 firma.pfx --contrasena-desde pass --tsa http://ana:secreta@127.0.0.1:9/ a.pdf",
       2,
       {"ponga el usuario en --tsa-usuario"},
       "secreta"},
      {"firmar --p12 firma.pfx --contrasena-desde pass --tsa https://ana@127.0.0.1:9/ a.pdf",
       2,
       {"ponga el usuario en --tsa-usuario"}},
  };
  for (const ConventionCase& c : cases) {
    const CliRun run = Run(c.args, "clave secreta\n");
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    const std::string& shown = c.status == 0 ? run.out : run.err;
    for (const char* text : c.shown)
      EXPECT_NE(shown.find(text), std::string::npos) << c.args << "\n" << shown;
    if (c.status != 0) {
      EXPECT_EQ(run.out, "") << c.args;
    }
    if (c.hidden != nullptr) {
      EXPECT_EQ((run.out + run.err).find(c.hidden), std::string::npos) << c.args;
    }
  }
  EXPECT_FALSE(fs::exists(dir_ + "/a_firmao.pdf"));
}

// The card's PIN rule holds here too, with the same words, before any card
// or reader is looked for.
TEST_F(Cli, ACardPinOutsideTheRuleIsRefusedBeforeAnyCard) {
  for (const char* pin : {"123", "123456789", "1234567890123456"}) {
    const CliRun run = Run("firmar --lector X --pin-desde - a.pdf", std::string(pin) + "\n");
    EXPECT_EQ(run.status, 1) << pin;
    EXPECT_EQ(run.err,
              "El PIN del DNIe tiene de 4 a 8 caracteres (cifras, letras sin tilde ni eñe, o signos). Revise "
              "el que ha escrito: no se ha enviado a la tarjeta y no ha gastado ningún intento.\n")
        << pin;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(fs::exists(dir_ + "/a_firmao.pdf"));
}

// The password typed at a terminal: asked for on standard error, not echoed, and used.
TEST_F(Cli, PasswordTypedAtTheTerminalIsNotEchoed) {
  std::ofstream(dir_ + "/terminal.py") << "import os, sys\n"
                                          "pid, fd = os.forkpty()\n"
                                          "if pid == 0:\n"
                                          "    os.execv(sys.argv[1], sys.argv[1:])\n"
                                          "seen = b''\n"
                                          "def read():\n"
                                          "    global seen\n"
                                          "    try:\n"
                                          "        data = os.read(fd, 4096)\n"
                                          "    except OSError:\n"
                                          "        data = b''\n"
                                          "    seen += data\n"
                                          "    return data\n"
                                          "while b': ' not in seen and read():\n"
                                          "    pass\n"
                                          "os.write(fd, b'clave secreta\\n')\n"
                                          "while read():\n"
                                          "    pass\n"
                                          "_, status = os.waitpid(pid, 0)\n"
                                          "sys.stdout.write(seen.decode('utf-8', 'replace'))\n"
                                          "sys.exit(os.WEXITSTATUS(status))\n";
  const ShellRun run = RunShell("cd " + ShellQuote(dir_) + " && python3 terminal.py " + ShellQuote(kCli) +
                                " firmar --p12 firma.pfx a.pdf");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.rfind("Contraseña de firma.pfx: ", 0), 0u) << run.output;
  EXPECT_EQ(run.output.find("clave secreta"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Firmado: a_firmao.pdf"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(dir_ + "/a_firmao.pdf"));
}

// Without --lugar the signature states no place (the window's rule); a given
// place is stated and shown on the stamp.
TEST_F(Cli, ThePlaceIsStatedOnlyWhenGiven) {
  const struct {
    const char* options;
    const char* place;  // verificar's line; null: no /Location at all
  } cases[] = {
      {"", nullptr},
      {"--lugar Madrid", "  Lugar: Madrid\n"},
      {"--lugar ''", nullptr},
  };
  for (const auto& c : cases) {
    fs::remove(dir_ + "/a_firmao.pdf");
    const CliRun run =
        Run(std::string("firmar --p12 firma.pfx --contrasena-desde pass ") + c.options + " a.pdf");
    ASSERT_EQ(run.status, 0) << c.options << run.err;
    const std::string signedPdf = Slurp(dir_ + "/a_firmao.pdf");
    EXPECT_EQ(signedPdf.find("/Location") == std::string::npos, c.place == nullptr) << c.options;
    const std::string verified =
        ShellOutput("cd " + ShellQuote(dir_) + " && " + ShellQuote(kCli) + " verificar a_firmao.pdf");
    if (c.place == nullptr) {
      EXPECT_EQ(verified.find("Lugar:"), std::string::npos) << verified;
    } else {
      EXPECT_NE(verified.find(c.place), std::string::npos) << verified;
    }
  }
}

TEST_F(Cli, SignsBesideTheSourceAndNeverOverwrites) {
  CliRun run = Run("firmar --p12 firma.pfx --contrasena-desde pass a.pdf");
  // ASSERT, because the next steps read the signed file and count on its name being taken.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Signed("a_firmao.pdf"));
  EXPECT_EQ(run.err, "");
  const std::string pdfsig = Pdfsig("a_firmao.pdf");
  // pdfsig reports the signature and the trust in the certificate separately. The fixture
  // certificate is self-signed, so only the first of the two is checked.
  EXPECT_NE(pdfsig.find("Signature is Valid."), std::string::npos) << pdfsig;
  EXPECT_NE(pdfsig.find("Lucía Ordóñez"), std::string::npos) << pdfsig;

  run = Run("firmar --p12 firma.pfx --contrasena-desde pass a.pdf");
  EXPECT_EQ(run.out, Signed("a_firmao2.pdf"));

  const std::string before = Slurp(dir_ + "/b.pdf");
  // A name chosen by the program moves on to the next free number, but a name given with --salida
  // is refused if it exists. The bytes of b.pdf are compared because an unchanged size would not
  // rule out a rewrite.
  run = Run("firmar --p12 firma.pfx --contrasena-desde pass --salida b.pdf a.pdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ya existe b.pdf: no se sobrescribe; elija otra --salida.\n");
  EXPECT_EQ(Slurp(dir_ + "/b.pdf"), before);
}

TEST_F(Cli, ConcurrentRunsAndWhateverStandsAtTheNameEachGetTheirOwnCopy) {
  // The link points at nothing, so a test for existence that follows links calls the name free. It
  // must count as taken all the same.
  fs::create_symlink("no-existe.pdf", dir_ + "/a_firmao.pdf");
  const std::string one = ShellQuote(kCli) + " firmar --p12 firma.pfx --contrasena-desde pass a.pdf";
  // The three signing runs are the prefix: they start in the background, and wait holds the line
  // until all are done. The --version run after the semicolon only completes the command that Run
  // builds, and the status checked below is its own. How the signing runs fared is read from
  // runs.txt.
  const CliRun run = Run("--version", "", "(" + one + " & " + one + " & " + one + " & wait) >runs.txt 2>&1;");
  ASSERT_EQ(run.status, 0);
  const std::string runs = Slurp(dir_ + "/runs.txt");
  // The link holds the first name, so the copies get 2, 3 and 4. Which run gets which number is
  // left open, hence the search in any order.
  for (const char* name : {"a_firmao2.pdf", "a_firmao3.pdf", "a_firmao4.pdf"}) {
    EXPECT_NE(runs.find(Signed(name)), std::string::npos) << runs;
    EXPECT_NE(Pdfsig(name).find("Signature is Valid."), std::string::npos) << name;
  }
  EXPECT_TRUE(fs::is_symlink(dir_ + "/a_firmao.pdf"));
  // Writing through the link would have created its target.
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
      {"firmar --p12 firma.pfx --contrasena-desde /dev/zero a.pdf", 1, "/dev/zero no es un fichero normal"},
      {"firmar --p12 firma.pfx --contrasena-desde clave.fifo a.pdf", 1, "clave.fifo no es un fichero normal"},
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

// A run stopped while openssl signs (a stand-in that waits before the real
// tool) takes its temporary folder along and leaves no partial copy.
TEST_F(Cli, AStoppedRunLeavesNoSecretAndNoPartialCopy) {
  const std::string bin = dir_ + "/bin";
  fs::create_directories(bin);
  std::string realOpenssl = ShellOutput("command -v openssl");
  realOpenssl = realOpenssl.substr(0, realOpenssl.find('\n'));
  ASSERT_FALSE(realOpenssl.empty());
  std::ofstream(bin + "/openssl") << "#!/bin/sh\n"
                                     "case \"$1\" in dgst|pkeyutl) touch "
                                  << ShellQuote(dir_ + "/signing")
                                  << "; sleep 30;; esac\n"
                                     "exec "
                                  << ShellQuote(realOpenssl) << " \"$@\"\n";
  fs::permissions(bin + "/openssl", fs::perms::owner_all);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::string tmp = dir_ + "/tmp" + std::to_string(signal);
    fs::create_directories(tmp);
    fs::remove(dir_ + "/signing");
    const auto before = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setpgid(0, 0);
      // As from a terminal: a runner started in the background ignores SIGINT.
      for (const int s : {SIGTERM, SIGINT, SIGHUP}) std::signal(s, SIG_DFL);
      if (chdir(dir_.c_str()) != 0) _exit(9);
      setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);
      setenv("TMPDIR", tmp.c_str(), 1);
      execl(kCli.c_str(), kCli.c_str(), "firmar", "--p12", "firma.pfx", "--contrasena-desde", "pass", "a.pdf",
            static_cast<char*>(nullptr));
      _exit(9);
    }
    for (int i = 0; i < 200 && !fs::exists(dir_ + "/signing"); ++i) usleep(50000);
    ASSERT_TRUE(fs::exists(dir_ + "/signing"));
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    kill(-child, SIGKILL);  // the waiting stand-in
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    // Nothing at all under TMPDIR: no private folder, no key, no password.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(tmp), fs::recursive_directory_iterator()), 0);
    EXPECT_FALSE(fs::exists(dir_ + "/a_firmao.pdf"));
    // Only the marker is new in the folder of the copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), before + 1);
  }
}

// The source changed while openssl signs (a stand-in changes it once it has
// its input, then runs the real tool): the copy would hold what the user no longer has, so none
// is written and nothing is left behind.
TEST_F(Cli, ASourceChangedWhileItIsSignedIsRefused) {
  const std::string bin = dir_ + "/bin";
  fs::create_directories(bin);
  std::string realOpenssl = ShellOutput("command -v openssl");
  realOpenssl = realOpenssl.substr(0, realOpenssl.find('\n'));
  ASSERT_FALSE(realOpenssl.empty());
  const struct {
    const char* what;
    const char* change;  // run in the test directory while the key signs
  } cases[] = {
      {"truncated", "truncate -s 100 a.pdf"},
      {"grown", "printf '%%comentario\\n' >> a.pdf"},
      {"rewritten in place, same size", "printf X | dd of=a.pdf bs=1 seek=20 conv=notrunc 2>/dev/null"},
      {"replaced by another file", "cp b.pdf nuevo.pdf && printf ' ' >> nuevo.pdf && mv nuevo.pdf a.pdf"},
  };
  const std::string tmp = dir_ + "/tmp";
  fs::create_directories(tmp);
  Run("--version");  // its files are there before the folder is counted
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::copy_file(dir_ + "/b.pdf", dir_ + "/a.pdf", fs::copy_options::overwrite_existing);
    // An old time, so that a rewrite shows even where the clock ticks coarsely.
    fs::last_write_time(dir_ + "/a.pdf", fs::last_write_time(dir_ + "/b.pdf") - std::chrono::hours(24));
    // The change comes once the tool has what it signs (it may have been
    // started well before), then the real tool signs it.
    std::ofstream(bin + "/openssl") << "#!/bin/sh\n"
                                       "case \"$1\" in dgst|pkeyutl)\n"
                                       "  data=$(base64 -w0)\n"
                                       "  (cd "
                                    << ShellQuote(dir_) << " && " << c.change
                                    << ")\n"
                                       "  printf %s \"$data\" | base64 -d | "
                                    << ShellQuote(realOpenssl)
                                    << " \"$@\"\n"
                                       "  exit $?;;\n"
                                       "esac\n"
                                       "exec "
                                    << ShellQuote(realOpenssl) << " \"$@\"\n";
    fs::permissions(bin + "/openssl", fs::perms::owner_all);
    const auto before = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
    const CliRun run = Run("firmar --p12 firma.pfx --contrasena-desde pass a.pdf", "",
                           "PATH=" + ShellQuote(bin) + ":\"$PATH\" TMPDIR=" + ShellQuote(tmp));
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("a.pdf cambió mientras se firmaba: no se escribe el PDF firmado."),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(dir_ + "/a_firmao.pdf"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), before);
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(tmp), fs::recursive_directory_iterator()), 0);
  }
}

TEST_F(Cli, SeveralInputsReportProgressAndTheFailuresAmongThem) {
  // The password is read from standard input once and has to serve all the inputs. The bad file in
  // the middle must not stop the batch: b.pdf is still signed, and the final status 1 tells of the
  // failure.
  const CliRun run =
      Run("firmar --p12 firma.pfx --contrasena-desde - --sello invisible a.pdf texto.pdf b.pdf",
          "clave secreta\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Signed("a_firmao.pdf") + Signed("b_firmao.pdf"));
  // The counter lines appear with several inputs; a run with a single input leaves standard error
  // empty. The reason for a failure follows the counter of its own file.
  EXPECT_EQ(run.err, "[1/3] a.pdf\n[2/3] texto.pdf\ntexto.pdf no es un PDF.\n[3/3] b.pdf\n");
  EXPECT_FALSE(fs::exists(dir_ + "/texto_firmao.pdf"));
}

TEST_F(Cli, WrongPasswordAndUnsupportedKeysSignNothing) {
  CliRun run = Run("firmar --p12 firma.pfx --contrasena-desde - a.pdf", "otra\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "la contraseña es incorrecta o el fichero de certificado está dañado.\n");
  run = Run("firmar --p12 ed.pfx --contrasena-desde pass a.pdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "la clave del certificado elegido no es RSA ni de curva elíptica P-256, P-384 o P-521: no se "
            "puede firmar con ella.\n");
  EXPECT_FALSE(fs::exists(dir_ + "/a_firmao.pdf"));
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".sellora-", 0), std::string::npos);
  }
}

// --esquema-rsa pss: the RSA key signs with RSASSA-PSS, which the SignerInfo
// names and every validator accepts; an unknown scheme is a usage error.
TEST_F(Cli, RsaPssWhenAsked) {
  EXPECT_EQ(Run("firmar --p12 firma.pfx --contrasena-desde pass --esquema-rsa otro a.pdf").status, 2);
  const CliRun run = Run("firmar --p12 firma.pfx --contrasena-desde pass --esquema-rsa pss a.pdf");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(Pdfsig("a_firmao.pdf").find("Signature is Valid."), std::string::npos);
  const ShellRun cms =
      VerifyLastSignature(dir_ + "/a_firmao.pdf", dir_, "-CAfile '" + dir_ + "/c.pem' -purpose any");
  EXPECT_EQ(cms.status, 0) << cms.output;
  EXPECT_NE(
      RunShell("openssl asn1parse -inform DER -in " + ShellQuote(dir_ + "/cms.der")).output.find("rsassaPss"),
      std::string::npos);
  const CliRun verified = Run("verificar --confianza c.pem a_firmao.pdf", "", "XDG_CONFIG_HOME=.");
  EXPECT_EQ(verified.status, 0) << verified.out;
}

// EC keys sign with ECDSA: pdfsig, openssl cms and verificar accept the result,
// and the SignerInfo names ecdsa-with-SHA256.
TEST_F(Cli, EllipticCurveKeysSignWithEcdsa) {
  for (const std::string curve : {"", "384"}) {
    SCOPED_TRACE(curve);
    fs::remove(dir_ + "/a_firmao.pdf");
    const CliRun run = Run("firmar --p12 ec" + curve + ".pfx --contrasena-desde pass a.pdf");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(Pdfsig("a_firmao.pdf").find("Signature is Valid."), std::string::npos);
    const CliRun verified =
        Run("verificar --confianza ce" + curve + ".pem a_firmao.pdf", "", "XDG_CONFIG_HOME=.");
    EXPECT_EQ(verified.status, 0) << verified.out;
    EXPECT_NE(verified.out.find(": válida\n"), std::string::npos) << verified.out;
    const ShellRun cms = VerifyLastSignature(dir_ + "/a_firmao.pdf", dir_,
                                             "-CAfile '" + dir_ + "/ce" + curve + ".pem' -purpose any");
    EXPECT_EQ(cms.status, 0) << cms.output;
    EXPECT_NE(RunShell("openssl asn1parse -inform DER -in " + ShellQuote(dir_ + "/cms.der"))
                  .output.find("ecdsa-with-SHA256"),
              std::string::npos);
  }
}

TEST_F(Cli, ASpanishLocaleGivesTheSameValidSignature) {
  const CliRun run =
      Run("firmar --p12 firma.pfx --contrasena-desde pass --sello paginas:1 "
          "--nombre 'Íñigo Peña' --razon 'Conforme' --lugar 'Cusco' a.pdf",
          "", "LC_ALL=es_ES.UTF-8");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string pdfsig = Pdfsig("a_firmao.pdf");
  EXPECT_NE(pdfsig.find("Signature is Valid."), std::string::npos) << pdfsig;
  const std::string signedPdf = Slurp(dir_ + "/a_firmao.pdf");
  // Stamp numbers keep their dot; the name reads back from the embedded font.
  EXPECT_NE(signedPdf.find("q 0.5 w 0 0 0 RG 0.25 0.25 "), std::string::npos);
  EXPECT_NE(signedPdf.find("/FontFile2"), std::string::npos);
  const std::string flatten = "cd " + ShellQuote(dir_) +
                              " && qpdf --flatten-annotations=all a_firmao.pdf flat.pdf && "
                              "pdftotext -enc UTF-8 flat.pdf text.txt";
  EXPECT_EQ(std::system(flatten.c_str()), 0);
  const std::string text = Slurp(dir_ + "/text.txt");
  EXPECT_NE(text.find("Íñigo Peña"), std::string::npos) << text;
  // Given a reason and a place, the stamp shows them too.
  EXPECT_NE(text.find("Razón: Conforme"), std::string::npos) << text;
  EXPECT_NE(text.find("Lugar: Cusco"), std::string::npos) << text;
}

TEST_F(Cli, PositionPutsTheStampInTheChosenCorner) {
  const CliRun run = Run("firmar --p12 firma.pfx --contrasena-desde pass --posicion arriba-derecha a.pdf");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string signedPdf = Slurp(dir_ + "/a_firmao.pdf");
  // The last /Rect is taken, and the fixture PDF has none of its own, so what is found was added
  // by the signing.
  const size_t at = signedPdf.rfind("/Rect [");
  ASSERT_NE(at, std::string::npos);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // All four numbers must be read; with fewer, the variables left at 0 would make the comparisons
  // below meaningless. On this page x1 is expected at 545 and y1 at 802, each within half a point.
  ASSERT_EQ(std::sscanf(signedPdf.c_str() + at, "/Rect [%lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
  // The sample page is A4: 50 pt in from the right, 40 pt down from the top.
  EXPECT_NEAR(x1, 595 - 50, 0.5);
  EXPECT_NEAR(y1, 842 - 40, 0.5);
  EXPECT_GT(x1 - x0, 100);
}

// The PKCS#12's intermediate and root travel in the CMS: a validator that
// trusts only the root builds the path from the signature alone.
TEST_F(Cli, TheChainOfThePkcs12TravelsInTheSignature) {
  const CliRun run = Run("firmar --p12 cadena.pfx --contrasena-desde pass --sello invisible a.pdf");
  ASSERT_EQ(run.status, 0) << run.err;
  const ShellRun cms =
      VerifyLastSignature(dir_ + "/a_firmao.pdf", dir_, "-CAfile '" + dir_ + "/raiz.pem' -purpose any");
  EXPECT_EQ(cms.status, 0) << cms.output;
  EXPECT_NE(cms.output.find("Verification successful"), std::string::npos) << cms.output;
  // Without the intermediate in the CMS the same check fails: it is the CMS
  // that carries it, not the trust file.
  const ShellRun inter = RunShell("openssl pkcs7 -inform DER -in '" + dir_ + "/cms.der' -print_certs -noout");
  EXPECT_NE(inter.output.find("CN = Intermedia"), std::string::npos) << inter.output;
  EXPECT_NE(inter.output.find("CN = Raiz"), std::string::npos) << inter.output;
}

// The signing tool starts while the document is prepared, and only for a
// signature that will be asked for: one file, one pkcs12 run, one dgst run.
// For one signature the key is never decrypted here: the pkcs12 run reads
// the certificates only and the dgst run loads the key from the file.
TEST_F(Cli, OneSignatureRunsTheToolOnceForEachStep) {
  fs::copy_file(dir_ + "/a.pdf", dir_ + "/uno.pdf");
  const CliRun run =
      Run("firmar --p12 firma.pfx --contrasena-desde - --sello invisible uno.pdf", "clave secreta\n",
          "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -z -e trace=execve -o trace1.txt");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string trace = Slurp(dir_ + "/trace1.txt");
  size_t pkcs12Runs = 0, dgstRuns = 0, keyRuns = 0, dgstFromFile = 0;
  for (size_t at = 0; (at = trace.find("execve(", at)) != std::string::npos; ++at) {
    const std::string call = trace.substr(at, trace.find('\n', at) - at);
    pkcs12Runs += call.find("\"pkcs12\"") != std::string::npos;
    keyRuns += call.find("\"-nodes\"") != std::string::npos;
    dgstRuns += call.find("\"dgst\"") != std::string::npos;
    dgstFromFile +=
        call.find("\"dgst\"") != std::string::npos && call.find("\"firma.pfx\"") != std::string::npos;
  }
  EXPECT_EQ(pkcs12Runs, 1u) << trace;
  EXPECT_EQ(keyRuns, 0u) << trace;
  EXPECT_EQ(dgstRuns, 1u) << trace;
  EXPECT_EQ(dgstFromFile, 1u) << trace;
}

// A batch of twenty, four at a time, with a broken input in the middle and
// the same input twice: every other file is signed and valid, the lines come
// in input order, the exit status tells of the failure. Traced: the password
// stands in no argument, and nothing but the signed copies is ever created
// (no key file, not even for a moment).
TEST_F(Cli, ABatchSignedInParallelKeepsItsOrderAndItsSecrets) {
  // d01 .. d19, texto.pdf in place of d10, and d01 again at the end.
  auto base = [](int i) { return std::string(i < 10 ? "d0" : "d") + std::to_string(i); };
  auto input = [&](int i) { return i == 10 ? "texto.pdf" : base(i == 20 ? 1 : i) + ".pdf"; };
  std::string args, expectedErr, expectedOut;
  for (int i = 1; i <= 20; ++i) {
    if (i != 10 && i != 20) fs::copy_file(dir_ + "/a.pdf", dir_ + "/" + input(i));
    args += " " + input(i);
    expectedErr += "[" + std::to_string(i) + "/20] " + input(i) + "\n";
    if (i == 10) expectedErr += "texto.pdf no es un PDF.\n";
  }
  const CliRun run = Run("firmar --p12 firma.pfx --contrasena-desde - --sello invisible --paralelo 4" + args,
                         "clave secreta\n",
                         // The leak checker cannot run under ptrace.
                         "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -z -s 256 "
                         "-e trace=execve,openat,open,creat -o trace.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, expectedErr);
  for (int i = 1; i <= 20; ++i) {
    if (i == 10) continue;
    const std::string name = i == 20 ? "d01_firmao2.pdf" : base(i) + "_firmao.pdf";
    expectedOut += Signed(name);
    const ShellRun cms = VerifyLastSignature(dir_ + "/" + name, dir_, "-noverify");
    EXPECT_NE(cms.output.find("Verification successful"), std::string::npos) << name << cms.output;
  }
  EXPECT_EQ(run.out, expectedOut);
  const std::string trace = Slurp(dir_ + "/trace.txt");
  ASSERT_NE(trace.find("execve("), std::string::npos) << trace.substr(0, 2000);
  EXPECT_EQ(trace.find("clave secreta"), std::string::npos);
  // One pkcs12 run for the whole batch, one dgst run per signed file (and
  // one more, started ahead for the input that turned out not to be a PDF).
  size_t pkcs12Runs = 0, dgstRuns = 0;
  for (size_t at = 0; (at = trace.find("execve(", at)) != std::string::npos; ++at) {
    const std::string call = trace.substr(at, trace.find('\n', at) - at);
    pkcs12Runs += call.find("\"pkcs12\"") != std::string::npos;
    dgstRuns += call.find("\"dgst\"") != std::string::npos;
  }
  EXPECT_EQ(pkcs12Runs, 1u);
  EXPECT_GE(dgstRuns, 19u);
  EXPECT_LE(dgstRuns, 20u);
  // Every file created is a signed copy on its way to its name (the run's
  // working directory is the test's).
  for (size_t at = 0; (at = trace.find("O_CREAT", at)) != std::string::npos; ++at) {
    const size_t lineStart = trace.rfind('\n', at) + 1;
    const std::string call = trace.substr(lineStart, trace.find('\n', at) - lineStart);
    if (call.find("trace.txt") != std::string::npos) continue;
    EXPECT_NE(call.find("\"./.sellora-"), std::string::npos) << call;
  }
}

}  // namespace

namespace {

// --tsa against the local test time-stamp server: a B-T signature pdfsig
// accepts with the server's time on the status line, a failing server that
// leaves nothing, and the option's usage errors.
TEST_F(Cli, TimeStampFromTheServerOfTsa) {
  LocalTsa tsa;
  ASSERT_TRUE(tsa.Start(dir_ + "/tsa")) << tsa.log;
  CliRun run = Run("firmar --p12 firma.pfx --contrasena-desde pass --tsa " + tsa.Url("/tsa") + " a.pdf", "",
                   "TZ=" + ShellQuote(kMadridZone));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string signedLine = Signed("a_firmao.pdf");
  EXPECT_EQ(run.out.rfind(
                signedLine.substr(0, signedLine.size() - 1) + "  [sello de tiempo de TSA de pruebas: ", 0),
            0u)
      << run.out;
  // The server's time in the user's local time, its offset stated.
  EXPECT_TRUE(std::regex_search(
      run.out, std::regex(": [0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} UTC\\+0[12]:00\\.\\]\n$")))
      << run.out;
  EXPECT_EQ(run.out.find("[sello de tiempo"), run.out.rfind("[sello de tiempo"))
      << "the note once: " << run.out;
  const std::string pdfsig = Pdfsig("a_firmao.pdf");
  EXPECT_NE(pdfsig.find("Signature is Valid."), std::string::npos) << pdfsig;

  run = Run("firmar --p12 firma.pfx --contrasena-desde pass --tsa " + tsa.Url("/error") + " b.pdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "sello de tiempo: " + tsa.Url("") + " respondió con el estado HTTP 500.\n");
  EXPECT_FALSE(fs::exists(dir_ + "/b_firmao.pdf"));

  const std::pair<const char*, const char*> usage[] = {
      {"--tsa-usuario ana a.pdf", "--tsa-usuario solo vale con --tsa"},
      {"--tsa-contrasena-desde pass a.pdf", "--tsa-contrasena-desde solo vale con --tsa"},
      {"--tsa ftp://127.0.0.1/ a.pdf", "--tsa no es un URL http:// ni https://"},
      {"--tsa https://127.0.0.1/ --tsa-contrasena-desde pass a.pdf",
       "--tsa-contrasena-desde necesita --tsa-usuario"},
  };
  for (const auto& [args, message] : usage) {
    run = Run(std::string("firmar --p12 firma.pfx --contrasena-desde pass ") + args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.err.rfind(std::string("sellora-cli: ") + message, 0), 0u) << args << ": " << run.err;
  }
  run =
      Run("firmar --p12 firma.pfx --contrasena-desde - --tsa https://127.0.0.1/ --tsa-usuario ana "
          "--tsa-contrasena-desde - a.pdf");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("solo una contraseña puede leerse de la entrada estándar (-)"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ + "/a_firmao2.pdf"));
}

// Both programs start without libcurl: it is opened at run time, never linked.
TEST(Programs, DoNotLinkLibcurl) {
  for (const char* program : {"sellora-cli", "sellora"}) {
    const std::string path = std::string(SELLORA_BINARY_DIR) + "/bin/" + program;
    // A program that was not built is passed over, so a build with only one of the two can still
    // run this test.
    if (!fs::exists(path)) continue;
    const ShellRun needed = RunShell("readelf -d '" + path + "'");
    ASSERT_EQ(needed.status, 0) << needed.output;
    // A dynamic section with no entries, or output in another form, would also lack the word
    // libcurl. This check shows that there was a list to search.
    EXPECT_NE(needed.output.find("(NEEDED)"), std::string::npos) << program;
    EXPECT_EQ(needed.output.find("libcurl"), std::string::npos) << program;
  }
}

}  // namespace

// A protected document's password comes from a file or standard input, once
// for the run, never as an argument; without it, or wrong, nothing is signed.
TEST_F(Cli, ProtectedDocumentsTakeTheirPasswordFromAFileOrStandardInput) {
  ASSERT_EQ(
      std::system(("cd " + ShellQuote(dir_) +
                   " && qpdf --encrypt usuario propietario 256 -- a.pdf protegido.pdf"
                   " && qpdf --encrypt '' propietario 256 -- a.pdf propietario.pdf && printf 'usuario\\n' > "
                   "doc.pass")
                      .c_str()),
      0);
  CliRun run = Run("firmar --p12 firma.pfx --contrasena-desde pass propietario.pdf");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Signed("propietario_firmao.pdf"));
  run = Run("firmar --p12 firma.pfx --contrasena-desde pass protegido.pdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "el PDF está protegido con una contraseña de apertura; indique la contraseña del documento para "
            "abrirlo.\nIndíquela con --contrasena-documento-desde FICHERO (o - para la entrada estándar).\n");
  run = Run("firmar --p12 firma.pfx --contrasena-desde pass --contrasena-documento-desde - protegido.pdf",
            "mala\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "la contraseña del documento no es correcta.\n");
  EXPECT_FALSE(fs::exists(dir_ + "/protegido_firmao.pdf"));
  run = Run(
      "firmar --p12 firma.pfx --contrasena-desde pass --contrasena-documento-desde doc.pass protegido.pdf");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Signed("protegido_firmao.pdf"));
  run = Run(
      "firmar --p12 firma.pfx --contrasena-desde pass --contrasena-documento-desde - protegido_firmao.pdf",
      "usuario\n");
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.out.starts_with("Firmado: ")) << run.out;
  const std::string twice = run.out.substr(9, run.out.find("  (") - 9);
  const std::string pdfsig = Pdfsig(twice, "usuario");
  const size_t first = pdfsig.find("Signature is Valid.");
  ASSERT_NE(first, std::string::npos) << pdfsig;
  EXPECT_NE(pdfsig.find("Signature is Valid.", first + 1), std::string::npos) << pdfsig;
  // The verifier reads them too: the owner-only file without asking, the
  // other with its password; the signature's texts read decrypted.
  for (const std::string& line : {std::string("verificar propietario_firmao.pdf"),
                                  "verificar --contrasena-documento-desde doc.pass " + twice}) {
    SCOPED_TRACE(line);
    run = Run(line);
    EXPECT_NE(run.out.find("Firma 1 (Signature1): "), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("  Razón: Firma de documento\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("firma rota"), std::string::npos) << run.out;
  }
  // Without it the verifier says it could not verify, and why: nothing
  // about signing or removing the protection.
  run = Run("verificar " + twice);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("contraseña de apertura"), std::string::npos) << run.out << run.err;
  EXPECT_NE((run.out + run.err).find("no se pudo verificar"), std::string::npos) << run.out << run.err;
  for (const char* word : {"firmar", "firmarlo", "quite", "quitar"})
    EXPECT_EQ((run.out + run.err).find(word), std::string::npos) << word << ": " << run.out << run.err;
  // One secret from standard input; none as an argument.
  run = Run("firmar --p12 firma.pfx --contrasena-desde - --contrasena-documento-desde - protegido.pdf");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("solo una contraseña puede leerse de la entrada estándar"), std::string::npos)
      << run.err;
  run = Run("firmar --p12 firma.pfx --contrasena-desde pass --contrasena-documento usuario protegido.pdf");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("use --contrasena-documento-desde FICHERO"), std::string::npos) << run.err;
}
