// Sellora: views PDF documents and signs them (PAdES).
// Usage: sellora [DOCUMENTO.pdf | file:///ruta/DOCUMENTO.pdf] ...
// One document is shown at a time: the first argument is opened, and the
// status line says how many more were given (and left unopened).
#include <cstdlib>
#include <string>

#include "app/main_window.h"
#include "app/settings_file.h"
#include "lx/app.h"
#include "lx/gtk/platform.h"
#include "lx/uri_list.h"

namespace {

// A file:// URI (as desktop launchers pass with %U) becomes its path; other
// arguments are paths already.
std::string DocumentArgument(const std::string& argument) {
  if (argument.rfind("file:", 0) != 0) return argument;
  const std::string path = Lx::FilePathFromUri(argument);
  return path.empty() ? argument : path;
}

// Printed on standard error when no display can be opened.
constexpr const char* kNoDisplay = "Sellora: no se pudo abrir la pantalla (¿está definida DISPLAY?)";

}  // namespace

int main(int argc, char** argv) {
  auto* window = new CMainWindow();
  if (argc > 1) window->initialDocumentPath = DocumentArgument(argv[1]);
  window->ignoredArguments = argc > 2 ? argc - 2 : 0;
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
