// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sign_command.h"

#include <map>
#include <memory>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/pin_dialog.h"
#include "app/sign_defaults.h"
#include "app/sign_level.h"
#include "app/texts.h"
#include "base/files.h"
#include "base/wipe.h"
#include "lx/dialog.h"
#include "lx/file_dialog.h"
#include "pdf/form/fill_update.h"
#include "pdf/ink/page_ink.h"
#include "pdf/sign/sign_pdf.h"
#include "tsp/tsa_client.h"

namespace {

constexpr const char* kNoDocument = app_text::kNoDocument;
constexpr const char* kCancelledByUser = app_text::kCancelledByUser;
constexpr const char* kPinRequired = app_text::kPinRequired;
constexpr const char* kNoPlaceChosen = app_text::kNoPlaceChosen;
constexpr const char* kNotTheSource = app_text::kNotTheSource;
constexpr const char* kCannotDraw = app_text::kCannotDraw;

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

bool FolderWritable(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

SignOptions WindowSignOptions(const CertInfo& cert, const SignFormChoices& choices) {
  SignOptions options = DefaultSignOptions(cert);
  options.reason = choices.reason;
  options.location = choices.place;
  options.statesLocation = !choices.place.empty();
  if (!choices.tsaUrl.empty()) {
    TsaSettings tsa;
    tsa.url = choices.tsaUrl;
    options.timestamp = [tsa](const Bytes& signature, Bytes& token, std::string& text) {
      return TimeStampSignature(tsa, signature, token, text);
    };
  }
  // What the user typed also appears on the stamp.
  options.stampReasonAndLocation =
      (!choices.reason.empty() && choices.reason != kDefaultSignReason) || !choices.place.empty();
  return options;
}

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
}

namespace {

// What an accepted certificate dialog hands to the rest of the run.
struct SignChoice {
  CertRecord record;
  StampPlacement placement;
  SignFormChoices form;
  std::string outputPath;  // from "Guardar en…", or empty
  // The stamp's rectangle as the dialog's preview last placed it, with its page.
  std::optional<PageBox> previewStamp;
  int32_t previewPage = -1;
};

// Where the save chooser opens when the document's own folder takes no
// files: the user's documents folder, else the home folder.
std::string WritableFolderGuess() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  const std::string documents = std::string(home) + "/Documentos";
  if (access(documents.c_str(), W_OK | X_OK) == 0) return documents;
  return home;
}

// The same file under two names (a link, "./", "..") counts as the same.
bool SameFile(const std::string& a, const std::string& b) {
  char* ra = realpath(a.c_str(), nullptr);
  char* rb = realpath(b.c_str(), nullptr);
  const bool same = ra != nullptr && rb != nullptr && std::string(ra) == rb;
  std::free(ra);
  std::free(rb);
  return same;
}

// Runs the certificate dialog on the kept settings; false when it ended
// without a chosen certificate. The kept settings take the dialog's choices.
bool ChooseCertificate(Lx::CWindow& owner, const Palette& palette, const DiscoverFunction& discover,
                       const std::string& documentPath, int32_t pageCount, SignCommandSettings kept,
                       const DocumentWarning& warning, SignChoice& choice, SignerSettings& working) {
  CDlgFirmar dialog(&owner, palette, kept.signer, discover);
  dialog.SetChoices(kept.form);
  // The page is rendered once for the whole dialog, whatever the user changes.
  auto inks = std::make_shared<std::map<size_t, std::pair<bool, PageInk>>>();
  dialog.SetStampPreview([&documentPath, inks](const CertRecord& record, const StampPlacement& placement,
                                               const SignFormChoices& form) {
    SignRequest request;
    request.sourcePath = documentPath;
    request.placement = placement;
    if (placement.position.corner == StampCorner::Custom) {
      // A rectangle still to be drawn has no place yet; one drawn before shows.
      if (!form.drawn) request.placement.mode = StampMode::Invisible;
      request.placement.position = form.drawnPosition;
      request.placement.position.corner = StampCorner::Custom;
    }
    request.options = WindowSignOptions(record.cert, form);
    request.stampInk = InkOfEachPage([inks, &documentPath](size_t page, PageInk& ink) {
      auto found = inks->find(page);
      if (found == inks->end()) {
        std::pair<bool, PageInk> made;
        made.first = RenderPageInk(documentPath, page, made.second);
        found = inks->emplace(page, std::move(made)).first;
      }
      ink = found->second.second;
      return found->second.first;
    });
    return PreviewStamp(request);
  });
  dialog.SetProposedOutput(FirstFreeName(SignedCopyNames(documentPath)));
  dialog.SetPageCount(static_cast<size_t>(std::max(pageCount, 0)));
  dialog.documentWarning = warning.note;
  dialog.documentQuestion = warning.question;
  const bool accepted = dialog.DoModal() == Lx::kDialogAccepted && dialog.HasSelection();
  // Reason, place and stamp are kept for the next run even when cancelled.
  kept.form = dialog.Choices();
  if (!accepted) return false;
  KeepDialogSettings(dialog.Settings(), kept.signer);
  working = dialog.Settings();
  choice.record = dialog.Selected();
  choice.placement = dialog.Placement();
  choice.form = dialog.Choices();
  choice.outputPath = dialog.OutputPath();
  if (const CStampPreview* shown = dialog.StampPreviewControl();
      shown != nullptr && shown->Preview().visible) {
    choice.previewStamp = shown->Preview().stamp;
    choice.previewPage = static_cast<int32_t>(shown->Preview().page);
  }
  return true;
}

// Asks for the card's PIN into `working`; false (with the outcome set) when
// the user gave none.
bool AskCardPin(Lx::CWindow& owner, const Palette& palette, const CertInfo& cert, SignerSettings& working,
                SignOutcome& outcome) {
  CPinDialog dialog(&owner, palette, PinHolderName(cert));
  if (dialog.DoModal() != Lx::kDialogAccepted) {
    outcome = {kCancelledByUser, false, {}};
    return false;
  }
  if (dialog.Pin().empty()) {
    outcome = {kPinRequired, true, {}};
    return false;
  }
  Wipe(working.pin);
  working.pin = dialog.Pin();
  return true;
}

// Asks for a token's PIN (or a browser's master password) into `working`,
// naming the token and saying the counter's state before the user types.
bool AskTokenPin(Lx::CWindow& owner, const Palette& palette, const CertRecord& record,
                 SignerSettings& working, SignOutcome& outcome) {
  CPinDialog::Texts texts;
  if (record.origin == CertOrigin::Nss) {
    texts = {app_text::kMasterPasswordTitle,
             app_text::MasterPasswordHeading(NssProfileName(record.tokenPlace.nssDirectory)),
             app_text::kMasterPasswordPrompt,
             app_text::kMasterPasswordWarning,
             app_text::kMasterPasswordMissing,
             false,
             app_text::kTokenPinMaxLength};
  } else {
    const char* state = record.pinState == PinState::FinalTry   ? app_text::kTokenFinalTry
                        : record.pinState == PinState::CountLow ? app_text::kTokenCountLow
                                                                : app_text::kTokenPinWarning;
    texts = {app_text::kTokenPinTitle,    app_text::TokenPinHeading(record.tokenPlace.tokenLabel),
             app_text::kTokenPinPrompt,   state,
             app_text::kTokenPinMissing,  false,
             app_text::kTokenPinMaxLength};
  }
  CPinDialog dialog(&owner, palette, PinHolderName(record.cert), std::move(texts));
  if (dialog.DoModal() != Lx::kDialogAccepted) {
    outcome = {kCancelledByUser, false, {}};
    return false;
  }
  if (dialog.Pin().empty()) {
    outcome = {app_text::kTokenPinRequired, true, {}};
    return false;
  }
  Wipe(working.pin);
  working.pin = dialog.Pin();
  return true;
}

// The engine with a signer callback over the services' signer, under the
// watch pointer. `outputs`: the names to claim, first free one wins.
SignResult SignCopy(Lx::CWindow& window, const RecordSignFunction& sign, const SignChoice& choice,
                    const SignerSettings& settings, const std::string& source,
                    std::vector<std::string> outputs, const std::vector<FieldValue>& formValues,
                    const std::string* documentPassword) {
  // The engine never replaces a file: a copy meant to replace one (the save
  // chooser confirmed it) is made under a free name and renamed over it.
  const std::string replaced =
      outputs.size() == 1 && access(outputs.front().c_str(), F_OK) == 0 ? outputs.front() : "";
  if (!replaced.empty()) outputs = SignedCopyNames(replaced);
  const CertRecord& record = choice.record;
  SignRequest request;
  request.sourcePath = source;
  request.outputCandidates = std::move(outputs);
  request.cert = record.cert;
  request.cmsLimit = kSignCommandCmsLimit;
  request.signer = [&sign, &record, &settings](const Bytes& data, std::string& error) {
    Bytes signature;
    if (!sign || !sign(record, settings, data, signature, error)) return Bytes{};
    return signature;
  };
  request.options = WindowSignOptions(record.cert, choice.form);
  request.options.rsaPss = SignsWithPss(record, settings);
  request.placement = choice.placement;
  request.level = choice.form.tsaUrl.empty() ? SignatureLevel::BB : choice.form.level;
  TsaSettings tsa;
  tsa.url = choice.form.tsaUrl;
  if (!formValues.empty()) request.formObjects = FillFormCallback(formValues);
  if (documentPassword != nullptr) request.documentPassword = *documentPassword;
  request.stampInk = PageInkOf(source);
  BusyCursor busy(window);
  SignResult result = SignPdfAtLevel(request, tsa);
  Wipe(request.documentPassword);
  if (!replaced.empty() && result.isWritten) {
    if (std::rename(result.outputPath.c_str(), replaced.c_str()) != 0) {
      std::remove(result.outputPath.c_str());
      result = {};
      result.error = app_text::CannotReplace(replaced);
    } else {
      result.outputPath = replaced;
    }
  }
  return result;
}

}  // namespace

SignCommand::SignCommand(SignCommandServices services, const Palette& palette)
    : services_(std::move(services)), palette_(palette) {}

void SignCommand::Progress(const std::string& text, bool error) const {
  if (progress_) progress_(text, error);
}

SignOutcome SignCommand::Run(Lx::CWindow& owner, const std::string& documentPath, int32_t pageCount,
                             SignCommandSettings settings) {
  if (documentPath.empty()) return {kNoDocument, true, {}};
  SignChoice choice;
  WipedSettings working;
  if (!ChooseCertificate(owner, palette_, services_.discover, documentPath, pageCount, settings, warning_,
                         choice, working.value)) {
    return {};
  }
  // "Dibujar en la página": the user drags the rectangle on the first page
  // that gets the stamp before anything else is asked.
  const int32_t stampedPage = FirstStampedPage(choice.placement, pageCount);
  if (choice.placement.position.corner == StampCorner::Custom && stampedPage >= 0) {
    if (!services_.drawStamp) return {kCannotDraw, true, {}};
    StampPosition drawn;
    std::string error;
    const StampPosition* offered = settings.form.drawn ? &settings.form.drawnPosition : nullptr;
    if (!services_.drawStamp(stampedPage, offered, drawn, error)) {
      if (!error.empty()) return {error, true, {}};
      return {kCancelledByUser, false, {}};
    }
    drawn.corner = StampCorner::Custom;
    choice.placement.position = drawn;
    choice.previewStamp = PageBox{drawn.x, drawn.y, drawn.x + drawn.width, drawn.y + drawn.height};
    choice.previewPage = stampedPage;
    settings.form.drawnPosition = drawn;
    settings.form.drawn = true;
  }
  // Copied: the caller may change its document while the command runs.
  const std::string source = documentPath;
  std::vector<std::string> outputs = SignedCopyNames(source, choice.outputPath);
  const std::string free = FirstFreeName(outputs);
  if (choice.outputPath.empty() && !free.empty() && !services_.folderWritable(FolderOf(free))) {
    // A folder the user may not write to (the installed sample's, a shared
    // one): the save chooser asks for another place.
    Progress(app_text::FolderNotWritable(FolderOf(free)), false);
    Lx::FileDialogRequest request;
    request.title = app_text::kSaveCopyTitle;
    request.initialPath = WritableFolderGuess() + "/" + FileNameOf(free);
    request.filter = "*.pdf";
    if (Lx::ShowSaveFileDialog(request) != Lx::kFileChosen) {
      if (request.error.empty()) return {kNoPlaceChosen, false, {}};
      return {request.error, true, {}};
    }
    outputs = SignedCopyNames(source, request.resultPath);
  } else if (choice.outputPath.empty() && free.empty()) {
    return {NoFreeOutputNameMessage(source), true, {}};
  }
  // Names of the series are never the source; a chosen one may be.
  if (outputs.size() == 1 && SameFile(outputs.front(), source)) return {kNotTheSource, true, {}};
  SignOutcome outcome;
  if (choice.record.origin == CertOrigin::Dnie &&
      !AskCardPin(owner, palette_, choice.record.cert, working.value, outcome)) {
    return outcome;
  }
  const bool token = choice.record.origin == CertOrigin::Token || choice.record.origin == CertOrigin::Nss;
  // A locked PIN is said before anything is asked, and never tried.
  if (token && choice.record.pinState == PinState::Locked) return {app_text::kTokenLocked, true, {}};
  if (token && choice.record.needsPin &&
      !AskTokenPin(owner, palette_, choice.record, working.value, outcome)) {
    return outcome;
  }
  Progress(SigningStatusText(choice.record.cert), false);

  // Beside the source the first free name is claimed only once the copy is
  // complete, so two runs on one document each get their own.
  const SignResult result =
      SignCopy(owner, services_.sign, choice, working.value, source, outputs, formValues_, documentPassword_);
  if (!result.isWritten) return {FailedStatusText(result), true, {}};
  SignOutcome done{SignedStatusText(result.outputPath, result), false, result.outputPath, stampedPage};
  if (choice.previewPage == stampedPage) done.stampShown = choice.previewStamp;
  return done;
}

int32_t FirstStampedPage(const StampPlacement& placement, int32_t pageCount) {
  if (pageCount <= 0) return -1;
  const std::vector<size_t> pages = SelectStampPages(placement, static_cast<size_t>(pageCount)).pages;
  return pages.empty() ? -1 : static_cast<int32_t>(pages.front());
}
