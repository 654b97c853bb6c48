// SPDX-License-Identifier: GPL-3.0-or-later
// Sellora: views PDF documents and signs them (PAdES).
// Usage: sellora [DOCUMENTO.pdf | file:///ruta/DOCUMENTO.pdf] ... | --help | --version
// One document is shown at a time: the first argument that opens; the status
// line says why those before it did not and how many more were left out.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "app/startup_files.h"
#include "app/texts.h"
#include "base/version.h"
#include "lx/app.h"
#include "lx/gtk/platform.h"

namespace {

// Printed on standard error when no display can be opened.
constexpr const char* kNoDisplay = app_text::kNoDisplay;

}  // namespace

int main(int argc, char** argv) {
  const WindowCommandLine line = ParseWindowCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case WindowAction::Help: std::fputs(WindowHelpText(SampleDocumentPath()).c_str(), stdout); return 0;
    case WindowAction::Version: std::fputs(VersionText("sellora").c_str(), stdout); return 0;
    case WindowAction::UsageError: std::fputs(app_text::UsageError(line.message).c_str(), stderr); return 2;
    case WindowAction::Open: break;
  }
  auto* window = new CMainWindow();
  window->initialDocumentPath = line.document;
  window->moreDocuments = line.moreDocuments;
  window->settingsPath = CSettingsFile::DefaultPath();
  window->LoadSettings();
  // Before the toolkit starts, so that pdfinfo and pdftoppm run while GTK
  // opens the display and the window is built. Without any display there is
  // no window to show the page in.
  if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) {
    window->PreloadStartupDocument();
  }
  auto* app = new Lx::LxApp(argc, argv, Lx::Gtk::MakePlatform());
  app->SetNoDisplayMessage(kNoDisplay);
  window->ToolkitStarted();
  app->SetMainWindow(window);
  const int32_t result = app->Run();
  delete app;
  return result;
}
