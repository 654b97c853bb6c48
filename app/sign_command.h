// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Firmar" command: certificate dialog, PIN dialog for the card, a free
// output name beside the source (or one the save chooser gives), and the
// signing engine. It receives its services (where the certificates come from,
// who signs with the chosen one); the window runs it and shows the outcome.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/dlg_firmar.h"
#include "app/palette.h"
#include "app/sign_form_choices.h"
#include "base/bytes.h"
#include "certs/cert_record.h"
#include "certs/dispatch.h"
#include "crypto/x509.h"
#include "lx/window.h"
#include "pdf/form/field_values.h"
#include "pdf/sign/sign_pdf.h"

// SignWithRecord's shape: the signature of `data` with the record's key.
using RecordSignFunction = std::function<bool(const CertRecord& record, const SignerSettings& settings,
                                              const Bytes& data, Bytes& signature, std::string& error)>;

// True when a new file may be made in `folder`.
bool FolderWritable(const std::string& folder);

// Lets the user draw the stamp's rectangle on page `page` (0-based) of the
// document shown, offering `offered` when given; true with `drawn` set
// (points from the visible page's lower-left corner as shown), false when the
// user gave up (then `error` may say why it could not start).
using DrawStampFunction =
    std::function<bool(int32_t page, const StampPosition* offered, StampPosition& drawn, std::string& error)>;

struct SignCommandServices {
  DiscoverFunction discover = DiscoverCertificates;
  RecordSignFunction sign = SignWithRecord;
  std::function<bool(const std::string& folder)> folderWritable = FolderWritable;
  // Empty: "Dibujar en la página" cannot be used (the run says so).
  DrawStampFunction drawStamp;
};

// What the window keeps between runs; a run starts from it and updates it
// (reader, PKCS#12 file and password, reason, place, stamp; never the PIN).
struct SignCommandSettings {
  SignerSettings& signer;
  SignFormChoices& form;
};

// How a run ended. `signedPath` names the signed copy when one was written;
// `status` is the line to show (in red when `error`), empty when the user
// closed the certificate dialog and nothing is to be said.
struct SignOutcome {
  std::string status;
  bool error = false;
  std::string signedPath;
  int32_t stampedPage = -1;  // 0-based first page with the stamp; -1 for none
  // Where the stamp lies on that page, in points as shown (from the shown
  // lower-left corner), when known: the window scrolls it into view.
  std::optional<PageBox> stampShown = std::nullopt;
};

// The first page the stamp goes on (0-based) for `placement` in a document of
// `pageCount` pages; -1 for an invisible signature.
int32_t FirstStampedPage(const StampPlacement& placement, int32_t pageCount);

// What the certificate dialog says about the document's own signatures when
// one is broken or altered, and the question Firmar then asks (both empty
// otherwise).
struct DocumentWarning {
  std::string note;
  std::string question;
};

class SignCommand {
 public:
  SignCommand(SignCommandServices services, const Palette& palette);

  // Lines to show while the run goes on (before the save chooser, before the
  // engine blocks the window); the window shows them at once.
  void OnProgress(std::function<void(const std::string& text, bool error)> progress) {
    progress_ = std::move(progress);
  }

  // Signs a copy of `documentPath` (empty: no document is open) of
  // `pageCount` pages, with dialogs owned by `owner`, under its watch
  // pointer while the engine works.
  SignOutcome Run(Lx::CWindow& owner, const std::string& documentPath, int32_t pageCount,
                  SignCommandSettings settings);

  void SetDocumentWarning(DocumentWarning warning) { warning_ = std::move(warning); }
  // Values of the document's form: filled in the same signed copy.
  void SetFormValues(std::vector<FieldValue> values) { formValues_ = std::move(values); }
  // The password that opens the protected document being signed; it must
  // outlive Run. Null or empty for a document that opens without one.
  void SetDocumentPassword(const std::string* password) { documentPassword_ = password; }

 private:
  void Progress(const std::string& text, bool error) const;

  SignCommandServices services_;
  Palette palette_;
  std::function<void(const std::string&, bool)> progress_;
  DocumentWarning warning_;
  std::vector<FieldValue> formValues_;
  const std::string* documentPassword_ = nullptr;
};

// The name the PIN dialog shows: subjectName, else subjectDn.
std::string PinHolderName(const CertInfo& cert);

// The options a window signature carries: the reason and the place the
// dialog stated (no /Location when the place is empty).
SignOptions WindowSignOptions(const CertInfo& cert, const SignFormChoices& choices);

// The choices of an accepted certificate dialog the window keeps for the
// next run: reader, PKCS#12 path and password, store option (never the PIN).
void KeepDialogSettings(const SignerSettings& chosen, SignerSettings& kept);
