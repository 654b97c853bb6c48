// The "Firmar" command: certificate dialog, PIN dialog for the card, a free
// output name beside the source, the signing engine, and the signed copy in
// the view with the outcome in the status line.
#include "app/sign_command.h"

#include <utility>

#include "app/main_window.h"
#include "app/pin_dialog.h"
#include "app/sign_defaults.h"
#include "crypto/wipe.h"
#include "lx/dialog.h"
#include "pdf/sign/sign_pdf.h"
#include "pdf/view/pdf_view.h"

namespace {

constexpr const char* kNoDocument = "No hay ningun documento abierto.";
constexpr const char* kCancelledByUser = "Firma cancelada por el usuario.";
constexpr const char* kPinRequired = "Firma cancelada: se requiere el PIN del DNIe.";

SignCommandServices& Services() {
  static SignCommandServices services;
  return services;
}

// The run's copy of the settings holds the PIN and the password: wiped on
// every way out of the command.
struct WipedSettings {
  SignerSettings value;
  ~WipedSettings() { WipeSignerSecrets(value); }
};

// The watch pointer while the engine blocks the window.
class BusyCursor {
 public:
  explicit BusyCursor(Lx::CWindow& window) : impl_(window.Impl()) {
    if (impl_ != nullptr) impl_->SetBusyCursor(true);
  }
  ~BusyCursor() {
    if (impl_ != nullptr) impl_->SetBusyCursor(false);
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  Lx::CWindowImpl* impl_;
};

}  // namespace

const SignCommandServices& CurrentSignCommandServices() { return Services(); }

ScopedSignCommandServices::ScopedSignCommandServices(SignCommandServices services)
    : previous_(std::exchange(Services(), std::move(services))) {}

ScopedSignCommandServices::~ScopedSignCommandServices() { Services() = std::move(previous_); }

std::string PinHolderName(const CertInfo& cert) {
  return cert.subjectName.empty() ? cert.subjectDn : cert.subjectName;
}

void KeepDialogSettings(const SignerSettings& chosen, SignerSettings& kept) {
  kept.reader = chosen.reader;
  kept.p12Path = chosen.p12Path;
  if (kept.p12Password != chosen.p12Password) {
    Wipe(kept.p12Password);
    kept.p12Password = chosen.p12Password;
  }
  kept.storeOption = chosen.storeOption;
}

void CMainWindow::OnFirmar() {
  if (PdfView() == nullptr || PdfView()->Document() == nullptr || DocumentPath().empty()) {
    SetStatus(kNoDocument, true);
    return;
  }
  const SignCommandServices services = CurrentSignCommandServices();
  CertRecord record;
  StampPlacement placement;
  WipedSettings working;
  {
    CDlgFirmar dialog(this, GetPalette(), Settings(), services.discover);
    if (dialog.DoModal() != Lx::kDialogAccepted || !dialog.HasSelection()) return;
    KeepDialogSettings(dialog.Settings(), Settings());
    working.value = dialog.Settings();
    record = dialog.Selected();
    placement = dialog.Placement();
  }

  if (record.origin == CertOrigin::Dnie) {
    CPinDialog pinDialog(this, GetPalette(), PinHolderName(record.cert));
    if (pinDialog.DoModal() != Lx::kDialogAccepted) {
      SetStatus(kCancelledByUser, false);
      return;
    }
    if (pinDialog.Pin().empty()) {
      SetStatus(kPinRequired, true);
      return;
    }
    Wipe(working.value.pin);
    working.value.pin = pinDialog.Pin();
  }

  // Copied: loading the signed copy replaces the window's document path.
  const std::string source = DocumentPath();
  const std::string output = OutputPathFor(source);
  if (output.empty()) {
    SetStatus(NoFreeOutputNameMessage(source), true);
    return;
  }
  SetStatus(SigningStatusText(record.cert), false);
  Invalidate();

  const SignerSettings& settings = working.value;
  const SignCallback signer = [&services, &record, &settings](const Bytes& data, std::string& error) {
    Bytes signature;
    if (!services.sign || !services.sign(record, settings, data, signature, error)) return Bytes{};
    return signature;
  };
  SignResult result;
  {
    BusyCursor busy(*this);
    SignPdf(result, source, output, record.cert, kSignCommandCmsLimit, signer, DefaultSignOptions(record.cert),
            placement);
  }

  if (result.isWritten) {
    LoadDocument(output);
    SetStatus(SignedStatusText(output, result), false);
  } else {
    SetStatus(FailedStatusText(result), true);
  }
  Invalidate();
}
