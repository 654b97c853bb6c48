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

namespace {

// What an accepted certificate dialog hands to the rest of the run.
struct SignChoice {
  CertRecord record;
  StampPlacement placement;
};

// Runs the certificate dialog on the window's settings; false when it ended
// without a chosen certificate. The window keeps the dialog's choices.
bool ChooseCertificate(CMainWindow& window, const DiscoverFunction& discover, SignChoice& choice,
                       SignerSettings& working) {
  CDlgFirmar dialog(&window, window.GetPalette(), window.Settings(), discover);
  if (dialog.DoModal() != Lx::kDialogAccepted || !dialog.HasSelection()) return false;
  KeepDialogSettings(dialog.Settings(), window.Settings());
  working = dialog.Settings();
  choice.record = dialog.Selected();
  choice.placement = dialog.Placement();
  return true;
}

// Asks for the card's PIN into `working`; false (with the status set) when
// the user gave none.
bool AskCardPin(CMainWindow& window, const CertInfo& cert, SignerSettings& working) {
  CPinDialog dialog(&window, window.GetPalette(), PinHolderName(cert));
  if (dialog.DoModal() != Lx::kDialogAccepted) {
    window.SetStatus(kCancelledByUser, false);
    return false;
  }
  if (dialog.Pin().empty()) {
    window.SetStatus(kPinRequired, true);
    return false;
  }
  Wipe(working.pin);
  working.pin = dialog.Pin();
  return true;
}

// The engine with a signer callback over the services' signer, under the
// watch pointer.
SignResult SignCopy(CMainWindow& window, const RecordSignFunction& sign, const SignChoice& choice,
                    const SignerSettings& settings, const std::string& source, const std::string& output) {
  const CertRecord& record = choice.record;
  const SignCallback signer = [&sign, &record, &settings](const Bytes& data, std::string& error) {
    Bytes signature;
    if (!sign || !sign(record, settings, data, signature, error)) return Bytes{};
    return signature;
  };
  SignResult result;
  BusyCursor busy(window);
  SignPdf(result, source, output, record.cert, kSignCommandCmsLimit, signer, DefaultSignOptions(record.cert),
          choice.placement);
  return result;
}

}  // namespace

void CMainWindow::OnFirmar() {
  if (PdfView() == nullptr || PdfView()->Document() == nullptr || DocumentPath().empty()) {
    SetStatus(kNoDocument, true);
    return;
  }
  const SignCommandServices services = CurrentSignCommandServices();
  SignChoice choice;
  WipedSettings working;
  if (!ChooseCertificate(*this, services.discover, choice, working.value)) return;
  if (choice.record.origin == CertOrigin::Dnie && !AskCardPin(*this, choice.record.cert, working.value)) return;

  // Copied: loading the signed copy replaces the window's document path.
  const std::string source = DocumentPath();
  const std::string output = OutputPathFor(source);
  if (output.empty()) {
    SetStatus(NoFreeOutputNameMessage(source), true);
    return;
  }
  SetStatus(SigningStatusText(choice.record.cert), false);
  Invalidate();  // repaints at once: the engine blocks the window

  const SignResult result = SignCopy(*this, services.sign, choice, working.value, source, output);
  if (result.isWritten) {
    LoadDocument(output);
    SetStatus(SignedStatusText(output, result), false);
  } else {
    SetStatus(FailedStatusText(result), true);
  }
  Invalidate();
}
