// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's command line and where it finds its start-up guide.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <set>

#include "app/startup_files.h"

namespace {

struct LineCase {
  std::vector<std::string> args;
  WindowAction action;
  std::string document;                // Open: the path; UsageError: a part of the message
  std::vector<std::string> more = {};  // Open: further documents, tried in turn
};

TEST(WindowCommandLine, OptionsDocumentsAndUris) {
  const LineCase cases[] = {
      {{}, WindowAction::Open, ""},
      {{"contrato.pdf"}, WindowAction::Open, "contrato.pdf"},
      {{"uno.pdf", "dos.pdf", "tres.pdf"}, WindowAction::Open, "uno.pdf", {"dos.pdf", "tres.pdf"}},
      {{"", "dos.pdf"}, WindowAction::Open, "dos.pdf"},
      {{"uno.pdf", "file:///tmp/a%20b.pdf"}, WindowAction::Open, "uno.pdf", {"/tmp/a b.pdf"}},
      {{"uno.pdf", "https://ejemplo.es/a.pdf"}, WindowAction::UsageError, "solo se abren ficheros locales"},
      {{"--help"}, WindowAction::Help, ""},
      {{"-h"}, WindowAction::Help, ""},
      {{"uno.pdf", "--version"}, WindowAction::Version, ""},
      {{"--ayuda"}, WindowAction::UsageError, "opción desconocida: --ayuda"},
      {{"--", "--raro.pdf"}, WindowAction::Open, "--raro.pdf"},
      {{"-"}, WindowAction::Open, "-"},
      {{"acta:2026.pdf"}, WindowAction::Open, "acta:2026.pdf"},  // a name, not a URI
      {{"file:///home/ana/Mis%20documentos/a%C3%B1o.pdf"},
       WindowAction::Open,
       "/home/ana/Mis documentos/año.pdf"},
      {{"file://localhost/tmp/a.pdf"}, WindowAction::Open, "/tmp/a.pdf"},
      {{"https://ejemplo.es/a.pdf"}, WindowAction::UsageError, "solo se abren ficheros locales"},
      {{"file://servidor/a.pdf"}, WindowAction::UsageError, "solo se abren ficheros locales"},
      {{"file:///a%2.pdf"}, WindowAction::UsageError, "solo se abren ficheros locales"},
      {{"file:///a%00.pdf"}, WindowAction::UsageError, "solo se abren ficheros locales"},
  };
  for (const LineCase& c : cases) {
    const std::string shown = c.args.empty() ? "(none)" : c.args.front();
    const WindowCommandLine line = ParseWindowCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << shown;
    if (c.action == WindowAction::UsageError) {
      EXPECT_NE(line.message.find(c.document), std::string::npos) << shown << ": " << line.message;
    } else {
      EXPECT_EQ(line.document, c.document) << shown;
      EXPECT_EQ(line.moreDocuments, c.more) << shown;
    }
  }
}

TEST(WindowCommandLine, HelpNamesTheGuideOrItsAbsence) {
  EXPECT_NE(WindowHelpText("/usr/share/sellora/Sellora.pdf")
                .find("guía de ejemplo /usr/share/sellora/Sellora.pdf."),
            std::string::npos);
  EXPECT_NE(WindowHelpText("").find("no se encuentra la guía de ejemplo"), std::string::npos);
}

// One imagined file system: the paths in present exist and no others do, so the outcome does not
// depend on the machine.
struct SampleCase {
  const char* overrideDir;
  std::set<std::string> present;
  std::string expected;
};

TEST(StartupGuide, BuildTreeThenInstalledThenCurrentFolderUnlessOverridden) {
  const SampleCase cases[] = {
      {nullptr, {"/opt/s/bin/Sellora.pdf", "/opt/s/share/sellora/Sellora.pdf"}, "/opt/s/bin/Sellora.pdf"},
      {nullptr, {"/opt/s/share/sellora/Sellora.pdf", "Sellora.pdf"}, "/opt/s/share/sellora/Sellora.pdf"},
      {nullptr, {"Sellora.pdf"}, "Sellora.pdf"},
      {nullptr, {}, ""},
      {"", {"/opt/s/bin/Sellora.pdf"}, "/opt/s/bin/Sellora.pdf"},  // empty is unset
      {"/prueba", {"/prueba/Sellora.pdf", "/opt/s/bin/Sellora.pdf"}, "/prueba/Sellora.pdf"},
      {"/prueba", {"/opt/s/bin/Sellora.pdf", "Sellora.pdf"}, ""},  // only the override
  };
  for (const SampleCase& c : cases) {
    // The lookup compares text exactly. From /opt/s/bin and ../share/sellora the function must ask
    // for /opt/s/share/sellora/Sellora.pdf; a path that still held bin/.. would not be found,
    // though it names the same file.
    const auto exists = [&](const std::string& path) { return c.present.count(path) != 0; };
    EXPECT_EQ(FindSampleDocument("/opt/s/bin", c.overrideDir, "../share/sellora", exists), c.expected)
        << (c.overrideDir ? c.overrideDir : "(unset)") << " with " << c.present.size() << " files";
  }
}

}  // namespace
