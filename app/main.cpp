// Sellora: views PDF documents and signs them (PAdES).
// Usage: sellora [DOCUMENTO.pdf]   (further arguments are ignored)
#include <cstdlib>

#include "app/main_window.h"
#include "lx/app.h"

int main(int argc, char** argv) {
  auto* window = new CMainWindow();
  if (argc > 1) window->initialDocumentPath = argv[1];
  // Before the toolkit starts, so that pdfinfo and pdftoppm run while GTK
  // opens the display and the window is built. Without any display there is
  // no window to show the page in.
  if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) {
    window->PreloadStartupDocument();
  }
  auto* app = new Lx::LxApp(argc, argv);
  window->ToolkitStarted();
  app->SetMainWindow(window);
  const int32_t result = app->Run();
  delete app;
  return result;
}
