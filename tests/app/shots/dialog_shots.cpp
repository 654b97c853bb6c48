// SPDX-License-Identifier: GPL-3.0-or-later
// Opens one of the signing dialogs in a real window, with two made-up
// certificates in place of discovery, for the documentation's screenshots.
//   dialog_shots firmar [DOCUMENTO.pdf] | pin
// With a document, the certificate dialog previews the stamp on its first page.
#include <string>
#include <vector>

#include "app/dlg_firmar.h"
#include "app/palette.h"
#include "app/pin_dialog.h"
#include "lx/app.h"
#include "lx/gtk/platform.h"
#include "pdf/ink/page_ink.h"
#include "pdf/sign/sign_pdf.h"

namespace {

// 2028-03-31 23:59:59 UTC.
constexpr int64_t kShotExpiry = 1838159999;

// Fills in only texts, expiry and flags; no certificate data or key stands behind the record.
CertRecord ShotRecord(CertOrigin origin, const std::string& subject, const std::string& issuer,
                      const std::string& reader) {
  CertRecord r;
  r.origin = origin;
  r.label = (origin == CertOrigin::Dnie ? "DNIe · " : "PFX · ") + subject;
  r.readerName = reader;
  r.cert.subjectName = subject;
  r.cert.issuerName = issuer;
  r.cert.notAfter = kShotExpiry;
  r.cert.valid = true;
  r.hasPrivateKey = true;
  return r;
}

// Has the signature CDlgFirmar takes for its discovery and ignores the settings, so no reader or
// file is consulted. The counts in the status text must agree with the records returned: one DNIe,
// one from a file.
std::vector<CertRecord> ShotDiscovery(const SignerSettings&, std::string& status) {
  status = "DNIe: 1 de firma | Fichero de certificado: 1 certificado(s) del fichero";
  return {ShotRecord(CertOrigin::Dnie, "ANA LUCIA QUISPE MAMANI (FIRMA)",
                     "Entidad de Certificacion de Pruebas - Clase 2", "Lector de tarjetas 00"),
          ShotRecord(CertOrigin::Pkcs12, "Estudio Contable Andino SAC", "CA Corporativa de Pruebas", "")};
}

}  // namespace

int main(int argc, char** argv) {
  Lx::LxApp app(argc, argv, Lx::Gtk::MakePlatform());
  // Without a usable display backend no dialog can open, so the program ends with status 1.
  if (!app.Backend() || !app.Backend()->Ready()) return 1;
  // Any word other than "pin", or none, opens the certificate dialog.
  const std::string which = argc > 1 ? argv[1] : "firmar";
  if (which == "pin") {
    CPinDialog dlg(nullptr, DefaultPalette(), "ANA LUCIA QUISPE MAMANI");
    dlg.DoModal();
    return 0;
  }
  SignerSettings settings;
  // ShotDiscovery does not open this path, so the file need not exist.
  settings.p12Path = "/home/ana/certificados/estudio.pfx";
  CDlgFirmar dlg(nullptr, DefaultPalette(), settings, ShotDiscovery);
  // Without a document no preview function is set.
  const std::string document = argc > 2 ? argv[2] : "";
  if (!document.empty()) {
    dlg.SetStampPreview(
        [document](const CertRecord& record, const StampPlacement& placement, const SignFormChoices&) {
          // The name comes from the record passed in, so the stamp follows the chosen certificate;
          // the form's choices are ignored. The lambda holds its own copy of the document path.
          SignRequest request;
          request.sourcePath = document;
          request.placement = placement;
          request.options.name = record.cert.subjectName;
          request.options.statesLocation = false;
          request.stampInk = PageInkOf(document);
          return PreviewStamp(request);
        });
  }
  dlg.DoModal();
  return 0;
}
