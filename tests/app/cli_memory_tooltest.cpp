// SPDX-License-Identifier: GPL-3.0-or-later
// Signing a large source, and verifying what was signed, keep the memory of
// sellora-cli flat: the file is read, hashed, scanned and copied in chunks,
// never held whole. A bound, not a timing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/shell.h"

namespace {

namespace fs = std::filesystem;

const std::string kCli = std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli";

// The bound on the peak resident memory of the signing and verifying
// processes, above what the program needs to print its version.
constexpr long kBoundKiB = 64 * 1024;
// The image stream's length: 1 GiB, sixteen times the bound, so a program
// that held the source (or any fixed share of it above a sixteenth) cannot
// pass; the holes of the sparse file read as zeros, fast, while the hash
// still goes over every byte (about a second on two cores).
constexpr uint64_t kHoleBytes = uint64_t{1} << 30;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A valid one-page PDF whose fourth object is a stream of `hole` zero bytes
// that take no room on disk.
void WriteSparsePdf(const std::string& path, uint64_t hole) {
  std::string head = "%PDF-1.4\n";
  std::string offsets;
  const char* bodies[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>", nullptr};
  for (int i = 0; i < 4; ++i) {
    const std::string at = std::to_string(head.size());
    offsets += std::string(10 - at.size(), '0') + at + " 00000 n \n";
    head += std::to_string(i + 1) + " 0 obj\n";
    head += bodies[i] ? std::string(bodies[i]) + "\nendobj\n"
                      : "<< /Length " + std::to_string(hole) + " >>\nstream\n";
  }
  const uint64_t tailAt = head.size() + hole;
  std::string tail = "\nendstream\nendobj\n";
  const uint64_t xref = tailAt + tail.size();
  tail += "xref\n0 5\n0000000000 65535 f \n" + offsets + "trailer\n<< /Size 5 /Root 1 0 R >>\n" +
          "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(tailAt)),
            static_cast<ssize_t>(tail.size()));
  close(fd);
}

struct CliRun {
  int status = 0;
  rusage usage{};
  std::string out, err;
};

// Runs sellora-cli in `dir` with `args`, its peak memory taken from wait4.
CliRun RunCli(const std::string& dir, std::vector<const char*> args) {
  CliRun run;
  args.insert(args.begin(), "sellora-cli");
  args.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    run.status = -1;
    return run;
  }
  if (child == 0) {
    const int out = open((dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(dir.c_str()) != 0 || out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    execv(kCli.c_str(), const_cast<char* const*>(args.data()));
    _exit(127);
  }
  if (wait4(child, &run.status, 0, &run.usage) != child) run.status = -1;
  run.out = Slurp(dir + "/stdout.txt");
  run.err = Slurp(dir + "/stderr.txt");
  return run;
}

bool Succeeded(const CliRun& run) { return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0; }

TEST(CliMemory, ALargeSourceSignsUnderTheBound) {
  const std::string dir =
      std::string(SELLORA_BINARY_DIR) + "/test-tmp/cli_memory_" + std::to_string(getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir + "/pass") << "clave secreta\n";
  const std::string make = "cd " + ShellQuote(dir) +
                           " && openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout k.pem"
                           " -out c.pem -subj /CN=Memoria >/dev/null 2>&1 && openssl pkcs12"
                           " -export -inkey k.pem -in c.pem -passout file:pass -out firma.pfx";
  ASSERT_EQ(std::system(make.c_str()), 0);
  WriteSparsePdf(dir + "/grande.pdf", kHoleBytes);
  // What the program takes to do nothing (its libraries; in a sanitized
  // build the sanitizer's own tables, over 50 MiB): the bound is on top.
  const CliRun idle = RunCli(dir, {"--version"});
  ASSERT_TRUE(Succeeded(idle)) << idle.err;
  const long bound = kBoundKiB + idle.usage.ru_maxrss;
  const uint64_t sourceSize = fs::file_size(dir + "/grande.pdf");

  const CliRun sign = RunCli(dir, {"firmar", "--p12", "firma.pfx", "--contrasena-desde", "pass", "--sello",
                                   "invisible", "--salida", "firmado.pdf", "grande.pdf"});
  ASSERT_TRUE(Succeeded(sign)) << sign.status << " " << sign.err;
  ASSERT_TRUE(fs::exists(dir + "/firmado.pdf"));
  const uint64_t signedSize = fs::file_size(dir + "/firmado.pdf");
  EXPECT_EQ(sign.out, "Firmado: firmado.pdf  (" + std::to_string(signedSize) + " bytes)\n");
  EXPECT_GT(signedSize, sourceSize);
  // ru_maxrss: the peak of the process (and of its openssl children), in KiB.
  EXPECT_LE(sign.usage.ru_maxrss, bound) << "peak " << sign.usage.ru_maxrss / 1024 << " MiB";

  // The signed copy is verified as the window verifies it after signing: the
  // whole signed range hashed, the signature dictionary and revisions read.
  const CliRun verify = RunCli(dir, {"verificar", "--confianza", "c.pem", "--json", "firmado.pdf"});
  ASSERT_TRUE(Succeeded(verify)) << verify.status << " " << verify.out << verify.err;
  EXPECT_NE(verify.out.find("\"veredicto\": \"valida\""), std::string::npos) << verify.out;
  EXPECT_NE(verify.out.find("\"documento_completo\": true"), std::string::npos) << verify.out;
  EXPECT_LE(verify.usage.ru_maxrss, bound) << "peak " << verify.usage.ru_maxrss / 1024 << " MiB";
  fs::remove_all(dir);
}

}  // namespace
