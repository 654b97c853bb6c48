// TEMPORARY: only the first step of the sign command, so that the window
// links; the full command replaces this file.
#include "app/main_window.h"
#include "pdf/view/pdf_view.h"

void CMainWindow::OnFirmar() {
  if (PdfView() == nullptr || PdfView()->Document() == nullptr || DocumentPath().empty()) {
    SetStatus("No hay ningun documento abierto.", true);
  }
}
