// SPDX-License-Identifier: GPL-3.0-or-later
// The tree "cmake --install" writes and the .deb cpack makes, as a
// distribution sees them: validators on the desktop entry, the AppStream
// data and the manual pages; the package's fields and files; and the
// programs taken out of the package, run and signing from there. Nothing is
// installed on the system: everything goes into a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "base/shell.h"
#include "base/version.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kBuild = SELLORA_BINARY_DIR;
const std::string kVersion = SELLORA_VERSION;

// Every file (not folder) below `root`, as paths relative to it.
std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

class Packaging : public ::testing::Test {
 protected:
  // One install for the whole binary; the package (seconds of cpack) only
  // for the tests that look into it.
  static void SetUpTestSuite() {
    dir_ = kBuild + "/test-tmp/packaging_" + std::to_string(getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "/deb");
    install_ =
        RunShell("cmake --install " + ShellQuote(kBuild) + " --prefix " + ShellQuote(dir_ + "/prefix"));
    deb_ = dir_ + "/deb/sellora_" + kVersion + "_amd64.deb";
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.output; }
  void NeedPackage() {
    if (package_.status == -1) {
      package_ =
          RunShell("cpack --config " + Q(kBuild + "/CPackConfig.cmake") + " -G DEB -B " + Q(dir_ + "/deb"));
      if (fs::exists(deb_)) extract_ = RunShell("dpkg-deb -x " + Q(deb_) + " " + Q(dir_ + "/extracted"));
    }
    ASSERT_EQ(package_.status, 0) << package_.output;
    ASSERT_TRUE(fs::exists(deb_)) << package_.output;
    ASSERT_EQ(extract_.status, 0) << extract_.output;
  }

  static std::string Prefix() { return dir_ + "/prefix"; }
  static std::string Q(const std::string& path) { return ShellQuote(path); }

  static std::string dir_, deb_;
  static ShellRun install_, package_, extract_;
};
std::string Packaging::dir_, Packaging::deb_;
ShellRun Packaging::install_, Packaging::package_, Packaging::extract_;

TEST_F(Packaging, InstallsTheLayoutADesktopExpects) {
  const std::set<std::string> expected = {
      "bin/sellora",
      "bin/sellora-cli",
      "share/sellora/Sellora.pdf",
      "share/applications/sellora.desktop",
      "share/icons/hicolor/scalable/apps/sellora.svg",
      "share/icons/hicolor/48x48/apps/sellora.png",
      "share/icons/hicolor/128x128/apps/sellora.png",
      "share/metainfo/org.sellora.Sellora.metainfo.xml",
      "share/man/man1/sellora.1.gz",
      "share/man/man1/sellora-cli.1.gz",
      "share/doc/sellora/copyright",
      "share/doc/sellora/changelog.gz",
      "share/doc/sellora/README.md.gz",
  };
  EXPECT_EQ(FilesBelow(Prefix()), expected);
  // The bitmap icons are drawn at the size their folder names.
  for (const char* size : {"48", "128"}) {
    const std::string png = Prefix() + "/share/icons/hicolor/" + size + "x" + size + "/apps/sellora.png";
    const std::string kind = ShellOutput("file -b " + Q(png));
    EXPECT_NE(kind.find(std::string("PNG image data, ") + size + " x " + size), std::string::npos) << kind;
  }
}

TEST_F(Packaging, InstalledProgramsPrintTheirVersionAndFindTheGuide) {
  for (const char* program : {"sellora", "sellora-cli"}) {
    const ShellRun run = RunShell("cd / && " + Q(Prefix() + "/bin/" + program) + " --version");
    EXPECT_EQ(run.status, 0) << program;
    // The version, then the licence (GNU style).
    EXPECT_EQ(run.output.rfind(std::string(program) + " " + kVersion + "\nLicencia GPL-3.0-or-later", 0), 0u)
        << run.output;
  }
  // Run from elsewhere, with no display: the guide is the installed one.
  const std::string help = ShellOutput("cd / && env -u DISPLAY " + Q(Prefix() + "/bin/sellora") + " --help");
  EXPECT_NE(help.find("guía de ejemplo " + Prefix() + "/share/sellora/Sellora.pdf."), std::string::npos)
      << help;
  // The override is the only place looked in.
  const std::string none = ShellOutput("cd / && SELLORA_DATADIR=" + Q(dir_ + "/deb") + " " +
                                       Q(Prefix() + "/bin/sellora") + " --help");
  EXPECT_NE(none.find("no se encuentra la guía de ejemplo"), std::string::npos) << none;
}

TEST_F(Packaging, DesktopEntryAndAppStreamDataValidate) {
  const ShellRun desktop =
      RunShell("desktop-file-validate " + Q(Prefix() + "/share/applications/sellora.desktop"));
  EXPECT_EQ(desktop.status, 0) << desktop.output;
  EXPECT_EQ(desktop.output, "");  // no hints either
  const ShellRun metainfo = RunShell("appstreamcli validate --no-net --explain " +
                                     Q(Prefix() + "/share/metainfo/org.sellora.Sellora.metainfo.xml"));
  EXPECT_EQ(metainfo.status, 0) << metainfo.output;
  // The release AppStream names is this build's version.
  std::ifstream in(Prefix() + "/share/metainfo/org.sellora.Sellora.metainfo.xml");
  const std::string xml((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(xml.find("<release version=\"" + kVersion + "\""), std::string::npos);
}

TEST_F(Packaging, ManualPagesRenderAndNameEveryOption) {
  for (const char* page : {"sellora", "sellora-cli"}) {
    const std::string file = Prefix() + "/share/man/man1/" + page + ".1.gz";
    // groff's own warnings (-ww) go to standard error, which is all we keep.
    const ShellRun warnings = RunShell("zcat " + Q(file) + " | LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z");
    EXPECT_EQ(warnings.status, 0) << page;
    EXPECT_EQ(warnings.output, "") << page;
    const ShellRun shown = RunShell("LC_ALL=C.UTF-8 MANPAGER=cat MANWIDTH=100 man -l " + Q(file), false);
    EXPECT_EQ(shown.status, 0) << page;
    EXPECT_NE(shown.output.find(std::string(page) + " - "), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("DESCRIPCIÓN"), std::string::npos) << page;
  }
  // Every option the programs' help shows, that of each command too, is
  // documented in their page.
  std::vector<std::pair<std::string, std::string>> helps = {{"sellora", ""}, {"sellora-cli", ""}};
  // The commands, as "sellora-cli --help" lists them: "  firmar    firma ...".
  const std::string programHelp = ShellOutput(Q(Prefix() + "/bin/sellora-cli") + " --help");
  const size_t from = programHelp.find("Órdenes:\n"), to = programHelp.find("\nOpciones:");
  ASSERT_NE(from, std::string::npos) << programHelp;
  std::istringstream listed(programHelp.substr(from, to - from));
  for (std::string line; std::getline(listed, line);) {
    if (line.rfind("  ", 0) == 0 && line[2] != ' ')
      helps.push_back({"sellora-cli", line.substr(2, line.find(' ', 2) - 2)});
  }
  EXPECT_GE(helps.size(), 6u);  // firmar, lectores, certificados, verificar at least
  for (const auto& [program, command] : helps) {
    const std::string help = ShellOutput(Q(Prefix() + "/bin/" + program) + " " + command + " --help");
    const std::string page = ShellOutput("LC_ALL=C.UTF-8 MANPAGER=cat MANWIDTH=200 man -l " +
                                         Q(Prefix() + "/share/man/man1/" + program + ".1.gz"));
    const std::regex option("--[a-z][a-z-]*");
    int seen = 0;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator();
         ++it, ++seen) {
      EXPECT_NE(page.find(it->str()), std::string::npos) << program << " " << it->str();
    }
    EXPECT_GT(seen, 0) << help;
  }
}

TEST_F(Packaging, DebianPackageFieldsAndFiles) {
  ASSERT_NO_FATAL_FAILURE(NeedPackage());
  const auto field = [&](const std::string& name) {
    std::string value = ShellOutput("dpkg-deb -f " + Q(deb_) + " " + name);
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  };
  EXPECT_EQ(field("Package"), "sellora");
  EXPECT_EQ(field("Version"), kVersion);
  EXPECT_EQ(field("Architecture"), "amd64");
  const std::string depends = field("Depends");
  for (const char* needed : {"poppler-utils", "openssl", "fonts-dejavu-core", "libgtk-3-0 (",
                             "libharfbuzz-subset0 (", "libc6 ("}) {
    EXPECT_NE(depends.find(needed), std::string::npos) << needed << " in " << depends;
  }
  EXPECT_EQ(field("Recommends"), "pcscd, libccid, libpcsclite1, libcurl4, fonts-droid-fallback");
  EXPECT_EQ(field("Maintainer"), "Sellora <sellora@example.org>");
  const std::string description = field("Description");
  EXPECT_NE(description.find("signs"), std::string::npos) << description;  // English
  EXPECT_NE(description.find("firma"), std::string::npos) << description;  // and Spanish
  // The package holds what "cmake --install" writes, under /usr.
  std::set<std::string> packaged;
  for (const std::string& file : FilesBelow(dir_ + "/extracted")) packaged.insert(file);
  std::set<std::string> installed;
  for (const std::string& file : FilesBelow(Prefix())) installed.insert("usr/" + file);
  EXPECT_EQ(packaged, installed);
  // Owned by root, programs executable, data read-only.
  const std::string contents = ShellOutput("dpkg-deb --contents " + Q(deb_));
  EXPECT_NE(contents.find("-rwxr-xr-x root/root"), std::string::npos) << contents;
  EXPECT_EQ(contents.find("-rw-rw"), std::string::npos) << contents;
  EXPECT_EQ(contents.find(" -> "), std::string::npos) << contents;  // no symbolic links
}

TEST_F(Packaging, TheLicenceIsStatedWhereDistributionsLook) {
  ASSERT_NO_FATAL_FAILURE(NeedPackage());
  const std::string root = dir_ + "/extracted/usr/share";
  std::ifstream in(root + "/doc/sellora/copyright");
  const std::string copyright((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(copyright.find("Files: *\nCopyright: 2026 Sellora developers\nLicense: GPL-3+\n"),
            std::string::npos)
      << copyright;
  EXPECT_NE(copyright.find("/usr/share/common-licenses/GPL-3"), std::string::npos) << copyright;
  std::ifstream metainfo(root + "/metainfo/org.sellora.Sellora.metainfo.xml");
  const std::string xml((std::istreambuf_iterator<char>(metainfo)), {});
  EXPECT_NE(xml.find("<project_license>GPL-3.0-or-later</project_license>"), std::string::npos);
  // lintian judges the package as Debian would: warnings are allowed, errors are not.
  const ShellRun lintian = RunShell("lintian --no-tag-display-limit " + Q(deb_));
  std::istringstream lines(lintian.output);
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
}

TEST_F(Packaging, ProgramsFromThePackageRunAndSign) {
  ASSERT_NO_FATAL_FAILURE(NeedPackage());
  const std::string root = dir_ + "/extracted/usr";
  EXPECT_EQ(
      ShellOutput(Q(root + "/bin/sellora-cli") + " --version").rfind("sellora-cli " + kVersion + "\n", 0),
      0u);
  const std::string help = ShellOutput("env -u DISPLAY " + Q(root + "/bin/sellora") + " --help");
  EXPECT_NE(help.find(root + "/share/sellora/Sellora.pdf"), std::string::npos) << help;

  // Sign the packaged guide with a fresh credential, then let pdfsig judge.
  const std::string work = dir_ + "/sign";
  fs::create_directories(work);
  fs::copy_file(root + "/share/sellora/Sellora.pdf", work + "/guía.pdf");
  std::ofstream(work + "/pass") << "clave de prueba\n";
  const ShellRun credential =
      RunShell("cd " + Q(work) +
               " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout k.pem -out c.pem "
               "-subj '/CN=Prueba de paquete' && openssl pkcs12 -export -inkey k.pem -in c.pem "
               "-passout file:pass -out firma.p12");
  ASSERT_EQ(credential.status, 0) << credential.output;
  const ShellRun sign = RunShell("cd " + Q(work) + " && " + Q(root + "/bin/sellora-cli") +
                                 " firmar --p12 firma.p12 --contrasena-desde pass guía.pdf");
  ASSERT_EQ(sign.status, 0) << sign.output;
  const std::string check = ShellOutput("pdfsig " + Q(work + "/guía_firmao.pdf") + " 2>&1");
  EXPECT_NE(check.find("Signature Validation: Signature is Valid."), std::string::npos) << check;
  EXPECT_NE(check.find("Prueba de paquete"), std::string::npos) << check;
}

}  // namespace
