// SPDX-License-Identifier: GPL-3.0-or-later
// The PKCS#12 bridge against the real openssl tool (and a stand-in for the
// cases a real tool does not produce), with files made at test time.
#include "certs/pkcs12.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/shell.h"
#include "base/temp_files.h"
#include "certs/signature_check.h"
#include "crypto/x509.h"

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

const char* kPassword = "pa$$ 'w0rd'";

struct Files {
  std::string dir, p12, legacy, empty, ec, otherCert;
  CertInfo cert, other, ecCert;
};

std::string Q(const std::string& s) { return ShellQuote(s); }

// Made once for the binary; the PKCS#12 path holds spaces and a quote.
const Files& TestFiles() {
  static const Files files = [] {
    Files f;
    f.dir = std::string(SELLORA_BINARY_DIR) + "/test-tmp/pkcs12 it's " + std::to_string(getpid());
    fs::remove_all(f.dir);
    fs::create_directories(f.dir);
    const std::string d = f.dir + "/";
    f.p12 = d + "firma de José's.pfx";
    f.legacy = d + "legacy.pfx";
    f.empty = d + "empty.pfx";
    f.ec = d + "ec.pfx";
    std::ofstream(d + "pass") << kPassword << "\n";
    const std::string make =
        "cd " + Q(f.dir) +
        " && "
        "openssl req -x509 -newkey rsa:2048 -nodes -utf8 -days 30 -keyout k.pem -out c.pem "
        "-subj '/CN=Ana Muñoz/O=Pruebas' && "
        "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout k2.pem -out c2.pem "
        "-subj '/CN=Otra Persona' && "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 "
        "-keyout ke.pem -out ce.pem -subj '/CN=Curva' && "
        "openssl pkcs12 -export -inkey k.pem -in c.pem -passout file:pass -out " +
        Q(f.p12) +
        " && openssl pkcs12 -export -legacy -inkey k.pem -in c.pem -passout file:pass -out legacy.pfx"
        " && openssl pkcs12 -export -inkey k.pem -in c.pem -passout pass: -out empty.pfx"
        " && openssl pkcs12 -export -inkey ke.pem -in ce.pem -passout file:pass -out ec.pfx"
        " && openssl x509 -in c.pem -outform DER -out c.der"
        " && openssl x509 -in c2.pem -outform DER -out c2.der"
        " && openssl x509 -in ce.pem -outform DER -out ce.der) >/dev/null 2>&1";
    EXPECT_EQ(Shell("(" + make), 0);
    EXPECT_TRUE(ParseCertificate(ReadBytes(d + "c.der"), f.cert));
    EXPECT_TRUE(ParseCertificate(ReadBytes(d + "c2.der"), f.other));
    EXPECT_TRUE(ParseCertificate(ReadBytes(d + "ce.der"), f.ecCert));
    return f;
  }();
  return files;
}

// Temporary files of this process that are still there.
std::vector<std::string> LeftoverTempFiles() {
  std::vector<std::string> left;
  const std::string dir = PrivateTempDirectory();
  if (dir.empty() || !fs::exists(dir)) return left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
  return left;
}

const Bytes kMessage = {'f', 'i', 'r', 'm', 'a', ' ', 0x00, 0xFF, '\n'};

class Pkcs12Tool : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(LeftoverTempFiles(), std::vector<std::string>{}); }
};

TEST_F(Pkcs12Tool, ListsTheClientCertificateOfEveryFileKind) {
  const Files& f = TestFiles();
  for (const auto& [path, password] :
       {std::pair{f.p12, std::string(kPassword)}, std::pair{f.legacy, std::string(kPassword)},
        std::pair{f.empty, std::string()}}) {
    std::string error;
    const std::vector<Bytes> blocks = ReadPkcs12Certificates(path, password, error);
    ASSERT_EQ(blocks.size(), 1u) << path << ": " << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(blocks[0], f.cert.der);
  }
}

TEST_F(Pkcs12Tool, WrongPasswordsAndMissingFilesGiveTheirMessages) {
  const Files& f = TestFiles();
  std::string error;
  for (const std::string& path : {f.p12, f.legacy}) {
    EXPECT_TRUE(ReadPkcs12Certificates(path, "wrong", error).empty());
    EXPECT_EQ(error,
              "no se leyó ningún certificado: la contraseña es incorrecta o el fichero de "
              "certificado está dañado.");
    Pkcs12Key key;
    EXPECT_FALSE(key.Open(path, "wrong", error));
    EXPECT_EQ(error, "la contraseña es incorrecta o el fichero de certificado está dañado.");
    EXPECT_TRUE(key.ClientCertificates().empty());
    EXPECT_TRUE(key.Sign(kMessage, error).empty());
    EXPECT_EQ(error, "el fichero de certificado no está abierto.");
    EXPECT_TRUE(SignWithPkcs12(path, "wrong", kMessage, error).empty());
    EXPECT_EQ(error, "la contraseña es incorrecta o el fichero de certificado está dañado.");
  }
  EXPECT_TRUE(ReadPkcs12Certificates(f.dir + "/none.pfx", kPassword, error).empty());
  EXPECT_EQ(error, "no existe el fichero " + f.dir + "/none.pfx");
  EXPECT_TRUE(SignWithPkcs12("", kPassword, kMessage, error).empty());
  EXPECT_EQ(error, "no se indicó la ruta del fichero de certificado.");
}

// Files under `dir` (recursively) whose bytes contain `needle`.
std::vector<std::string> FilesContaining(const std::string& dir, const std::string& needle) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (auto it =
           fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_regular_file(ignored)) continue;
    const Bytes bytes = ReadBytes(it->path());
    if (std::string(bytes.begin(), bytes.end()).find(needle) != std::string::npos) {
      found.push_back(it->path());
    }
  }
  return found;
}

// Opened once, the key signs many times, from several threads at once, and
// exists only in memory: no new file in the private temporary folder or the
// test's own folder ever holds it.
TEST_F(Pkcs12Tool, OneOpeningSignsManyTimesWithTheKeyOnlyInMemory) {
  const Files& f = TestFiles();
  const std::string tmpDir = PrivateTempDirectory();
  ASSERT_FALSE(tmpDir.empty());
  const auto before = FilesContaining(tmpDir, "PRIVATE KEY");
  const auto beforeHere = FilesContaining(f.dir, "PRIVATE KEY");
  for (const std::string& path : {f.p12, f.legacy}) {
    Pkcs12Key key;
    std::string error;
    ASSERT_TRUE(key.Open(path, kPassword, error)) << error;
    ASSERT_EQ(key.ClientCertificates(), std::vector<Bytes>{f.cert.der});
    EXPECT_TRUE(key.ChainFor(f.cert.der).empty());
    std::vector<Bytes> signatures(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < signatures.size(); ++i) {
      threads.emplace_back([&, i] {
        std::string threadError;
        Bytes message = kMessage;
        message.push_back(static_cast<uint8_t>(i));
        signatures[i] = key.Sign(message, threadError);
      });
    }
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < signatures.size(); ++i) {
      Bytes message = kMessage;
      message.push_back(static_cast<uint8_t>(i));
      EXPECT_EQ(CheckSignature(f.cert, message, signatures[i]), SignatureCheck::Valid) << i;
    }
    EXPECT_EQ(FilesContaining(tmpDir, "PRIVATE KEY"), before);
    EXPECT_EQ(FilesContaining(f.dir, "PRIVATE KEY"), beforeHere);
  }
}

// A PKCS#12 with leaf, intermediate and root: the leaf is the client
// certificate, the other two its chain.
TEST_F(Pkcs12Tool, ChainCertificatesAreKeptApart) {
  const Files& f = TestFiles();
  const std::string make =
      "cd " + Q(f.dir) +
      " && ("
      "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout rk.pem -out root.pem -subj /CN=Raiz"
      " -addext basicConstraints=critical,CA:TRUE && "
      "openssl req -newkey rsa:2048 -nodes -keyout ik.pem -out i.csr -subj /CN=Intermedia && "
      "printf 'basicConstraints=critical,CA:TRUE\\n' > ca.ext && "
      "openssl x509 -req -in i.csr -CA root.pem -CAkey rk.pem -CAcreateserial -days 30"
      " -extfile ca.ext -out inter.pem && "
      "openssl req -newkey rsa:2048 -nodes -keyout lk.pem -out l.csr -subj /CN=Hoja && "
      "openssl x509 -req -in l.csr -CA inter.pem -CAkey ik.pem -CAcreateserial -days 30 -out leaf.pem && "
      "cat inter.pem root.pem > chain.pem && "
      "openssl pkcs12 -export -inkey lk.pem -in leaf.pem -certfile chain.pem -passout file:pass"
      " -out chain.pfx && "
      "for c in leaf inter root; do openssl x509 -in $c.pem -outform DER -out $c.der; done"
      ") >/dev/null 2>&1";
  ASSERT_EQ(Shell(make), 0);
  Pkcs12Key key;
  std::string error;
  ASSERT_TRUE(key.Open(f.dir + "/chain.pfx", kPassword, error)) << error;
  const Bytes leaf = ReadBytes(f.dir + "/leaf.der");
  EXPECT_EQ(key.ClientCertificates(), std::vector<Bytes>{leaf});
  std::vector<Bytes> chain = key.ChainFor(leaf);
  std::sort(chain.begin(), chain.end());
  std::vector<Bytes> want{ReadBytes(f.dir + "/inter.der"), ReadBytes(f.dir + "/root.der")};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(chain, want);
  EXPECT_EQ(ReadPkcs12Certificates(f.dir + "/chain.pfx", kPassword, error), std::vector<Bytes>{leaf});
}

TEST_F(Pkcs12Tool, PssAndEcdsaSignaturesVerifyWithTheirCertificate) {
  const Files& f = TestFiles();
  std::string error;
  Bytes pss = SignWithPkcs12(f.p12, kPassword, kMessage, error, true);
  ASSERT_EQ(pss.size(), 256u) << error;
  EXPECT_EQ(CheckSignature(f.cert, kMessage, pss, true), SignatureCheck::Valid);
  EXPECT_EQ(CheckSignature(f.cert, kMessage, pss), SignatureCheck::Mismatch);
  const Bytes ecdsa = SignWithPkcs12(f.ec, kPassword, kMessage, error);
  ASSERT_FALSE(ecdsa.empty()) << error;
  EXPECT_EQ(ecdsa[0], 0x30);  // DER ECDSA-Sig-Value
  EXPECT_EQ(CheckSignature(f.ecCert, kMessage, ecdsa), SignatureCheck::Valid);
  Bytes changed = kMessage;
  changed.back() ^= 1;
  EXPECT_EQ(CheckSignature(f.ecCert, changed, ecdsa), SignatureCheck::Mismatch);
  EXPECT_EQ(CheckSignature(f.cert, kMessage, ecdsa), SignatureCheck::Mismatch);
}

TEST_F(Pkcs12Tool, SignaturesVerifyWithTheFileCertificateOnly) {
  const Files& f = TestFiles();
  for (const std::string& path : {f.p12, f.legacy}) {
    std::string error;
    Bytes signature = SignWithPkcs12(path, kPassword, kMessage, error);
    ASSERT_EQ(signature.size(), 256u) << error;
    EXPECT_EQ(CheckSignature(f.cert, kMessage, signature), SignatureCheck::Valid);
    Bytes changed = kMessage;
    changed.back() ^= 1;
    EXPECT_EQ(CheckSignature(f.cert, changed, signature), SignatureCheck::Mismatch);
    // An RSA signature under an EC certificate, or read as PSS, does not verify.
    EXPECT_EQ(CheckSignature(f.ecCert, kMessage, signature), SignatureCheck::Mismatch);
    EXPECT_EQ(CheckSignature(f.cert, kMessage, signature, true), SignatureCheck::Mismatch);

    EXPECT_TRUE(AcceptSignature(f.cert, kMessage, signature, error));
    EXPECT_EQ(signature.size(), 256u);
    EXPECT_FALSE(AcceptSignature(f.other, kMessage, signature, error));
    EXPECT_TRUE(signature.empty());
    EXPECT_EQ(error, "La clave que firmó no corresponde al certificado elegido (Otra Persona).");
  }
}

// A stand-in openssl on PATH that logs its arguments, whether the password
// came on descriptor 3 and the key on descriptor 4, and, for dgst, exits 0
// without writing a signature.
class FakeOpenssl : public Pkcs12Tool {
 protected:
  void SetUp() override {
    bin_ = TestFiles().dir + "/fakebin";
    fs::create_directories(bin_);
    log_ = bin_ + "/args.log";
    fs::remove(log_);
    std::ofstream(bin_ + "/expected") << kPassword << "\n";
    std::ofstream script(bin_ + "/openssl");
    script << "#!/bin/sh\n"
              "echo \"$@\" >> "
           << Q(log_)
           << "\n"
              "if [ \"$1\" = pkcs12 ]; then\n"
              "  IFS= read -r line <&3\n"
              "  [ \"$line\" = \"$(cat "
           << Q(bin_ + "/expected") << ")\" ] && echo password-on-fd3 >> " << Q(log_)
           << "\n"
              "  printf -- '-----BEGIN PRIVATE KEY-----\\nAAAA\\n-----END PRIVATE KEY-----\\n'\n"
              "  printf -- 'Bag Attributes\\n    localKeyID: 01\\n'\n"
              "  cat "
           << Q(TestFiles().dir + "/c.pem")
           << "\n"
              "fi\n"
              "if [ \"$1\" = dgst ]; then\n"
              "  echo \"key-on-fd4: $(head -n 1 /dev/fd/4)\" >> "
           << Q(log_)
           << "\n"
              "  cat >/dev/null\n"
              "fi\n"
              "exit 0\n";
    script.close();
    fs::permissions(bin_ + "/openssl", fs::perms::owner_all);
    oldPath_ = std::getenv("PATH");
    setenv("PATH", (bin_ + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    Pkcs12Tool::TearDown();
  }
  std::string bin_, log_, oldPath_;
};

TEST_F(FakeOpenssl, EmptySignatureIsAFailureAndThePasswordNeverReachesTheCommandLine) {
  std::string error;
  EXPECT_TRUE(SignWithPkcs12(TestFiles().p12, kPassword, kMessage, error).empty());
  EXPECT_EQ(error, "no se pudo firmar con la clave del fichero de certificado.");
  std::ifstream in(log_);
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(log.find("pkcs12 -in " + TestFiles().p12 + " -passin fd:3 -nodes\n"), std::string::npos) << log;
  EXPECT_NE(log.find("password-on-fd3"), std::string::npos) << log;
  EXPECT_NE(log.find("dgst -sha256 -sign /dev/fd/4\nkey-on-fd4: -----BEGIN PRIVATE KEY-----"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("pa$$"), std::string::npos) << log;
  EXPECT_EQ(log.find("file:"), std::string::npos) << log;
  EXPECT_EQ(log.find("-out"), std::string::npos) << log;
}

TEST_F(Pkcs12Tool, WithoutOpensslNothingRunsAndNoTemporaryFileIsMade) {
  const std::string oldPath = std::getenv("PATH");
  const std::string empty = TestFiles().dir + "/emptybin";
  fs::create_directories(empty);
  setenv("PATH", empty.c_str(), 1);
  std::string error;
  EXPECT_FALSE(OpensslAvailable());
  EXPECT_TRUE(SignWithPkcs12(TestFiles().p12, kPassword, kMessage, error).empty());
  EXPECT_EQ(error, "falta el programa 'openssl' (instale el paquete openssl).");
  EXPECT_TRUE(ReadPkcs12Certificates(TestFiles().p12, kPassword, error).empty());
  EXPECT_EQ(
      error,
      "para leer el fichero de certificado hace falta el programa 'openssl' (instale el paquete openssl).");
  Pkcs12Key key;
  EXPECT_FALSE(key.Open(TestFiles().p12, kPassword, error));
  EXPECT_EQ(error, "falta el programa 'openssl' (instale el paquete openssl).");
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(OpensslAvailable());
}

}  // namespace
