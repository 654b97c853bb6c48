// SPDX-License-Identifier: GPL-3.0-or-later
// "scripts/run.sh contrato.pdf", typed in the document's folder as the README
// shows it: without a display it signs that document (not the sample), and
// it speaks Spanish with its accents. Run on this build's programs
// (SELLORA_RUN_BUILD), so it installs and builds nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/shell.h"
#include "tests/support/shell_run.h"
#include "tests/support/tiny_pdf.h"

namespace {

namespace fs = std::filesystem;

TEST(RunScript, SignsTheDocumentNamedFromItsOwnFolder) {
  const std::string dir =
      std::string(SELLORA_BINARY_DIR) + "/test-tmp/run_script_" + std::to_string(getpid());
  fs::remove_all(dir);
  fs::create_directories(dir + "/documentos");
  fs::create_directories(dir + "/build");
  // The build's programs, and a demo credential made inside the test's folder.
  fs::create_directory_symlink(std::string(SELLORA_BINARY_DIR) + "/bin", dir + "/build/bin");
  std::ofstream(dir + "/documentos/contrato.pdf", std::ios::binary) << TinyPdf(1);
  const ShellRun run =
      RunShell("cd " + ShellQuote(dir + "/documentos") +
               " && env -u DISPLAY SELLORA_RUN_BUILD=" + ShellQuote(dir + "/build") + " bash " +
               ShellQuote(std::string(SELLORA_SOURCE_DIR) + "/scripts/run.sh") + " contrato.pdf");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("no existe"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Firmado: " + dir + "/build/demo/contrato_firmao.pdf"), std::string::npos)
      << run.output;
  EXPECT_TRUE(fs::exists(dir + "/build/demo/contrato_firmao.pdf"));
  EXPECT_NE(run.output.find("Credencial de demostración"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("línea de órdenes"), std::string::npos) << run.output;
  for (const char* unaccented : {"demostracion", "tambien", "linea de ordenes"})
    EXPECT_EQ(run.output.find(unaccented), std::string::npos) << unaccented;
  fs::remove_all(dir);
}

}  // namespace
