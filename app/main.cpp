// Sellora: views PDF documents and signs them (PAdES).
// Usage: sellora [DOCUMENTO.pdf]   (further arguments are ignored)
#include "app/main_window.h"
#include "lx/app.h"

int main(int argc, char** argv) {
  auto* app = new Lx::LxApp(argc, argv);
  auto* window = new CMainWindow();
  if (argc > 1) window->initialDocumentPath = argv[1];
  app->SetMainWindow(window);
  const int32_t result = app->Run();
  delete app;
  return result;
}
