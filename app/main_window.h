// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's only top-level window: a header with the product name,
// a dark toolbar ("Abrir PDF", "Firmar", page navigation), the page view and
// a dark status band. It opens documents (command line, the sample beside
// the program, the native file dialog), keeps the page controls in step with
// the view, and holds the sign command's state.
#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "app/document_check.h"
#include "app/page_compare.h"
#include "app/palette.h"
#include "app/sign_command.h"
#include "app/sign_form_choices.h"
#include "certs/dispatch.h"
#include "lx/window.h"
#include "pdf/view/poppler_document.h"

namespace Lx {
class CButton;
class CComboBox;
class CEdit;
class CLabel;
class CPdfView;
}  // namespace Lx
class CSignatureBar;
class CFormLayer;

class CMainWindow : public Lx::CWindow {
 public:
  CMainWindow();
  ~CMainWindow() override;

  bool OnCreate() override;
  void Paint(Lx::CCanvas& canvas) override;
  void OnSize(const Lx::Size& size) override;
  bool OnClose() override;
  // Ctrl+O opens, Ctrl+W and Ctrl+Q close, Ctrl+plus, minus and 0 zoom,
  // Ctrl+Shift+F signs, Ctrl+Shift+V lists the signatures.
  bool OnShortcut(const Lx::Event& e) override;
  // Escape ends the drawing of the stamp's rectangle wherever the focus is;
  // F2 signs (as Ctrl+Shift+F does).
  void OnKeyDown(Lx::Key key, uint32_t modifiers) override;
  // Opens the first PDF dropped; the status line says how many were left out.
  // Ignored while a signature is being made.
  void OnDropFiles(const std::vector<std::string>& paths) override;
  void OnTimer(uint32_t id) override;
  // Reading order, but the fields over the page follow the page view in the
  // form's own order.
  std::vector<Lx::CControl*> FocusChain() const override;
  std::vector<Lx::CControl*> ReadingOrder() const override;

  // How often the window looks whether the signatures' check has finished.
  static constexpr uint32_t kSignatureCheckTimer = 41;
  static constexpr uint32_t kSignatureCheckPollMs = 100;
  // While a page is rendered in the background: a look every few
  // milliseconds, well under a frame, so the sharp page shows as it is ready.
  static constexpr uint32_t kRenderPollTimer = 42;
  // Once: asks the password of a protected start-up document.
  static constexpr uint32_t kProtectedOpenTimer = 43;
  static constexpr uint32_t kRenderPollMs = 4;

  // Opens a document in the view; the status line shows its path, or the
  // reason in red when it cannot be opened.
  void LoadDocument(const std::string& path);
  // Shows a message in the status line (red, with a mark, when `error`)
  // and tells assistive technology.
  void SetStatus(const std::string& text, bool error);

  // Handlers bound to the controls.
  void OnOpen();
  void OnFirmar();   // runs the sign command (app/sign_command.h), with the form's values
  void OnGuardar();  // writes the filled form unsigned beside the document (…_relleno.pdf)
  void OnFirstPage();
  void OnPreviousPage();
  void OnNextPage();
  void OnLastPage();
  void OnPageBoxEnter(const std::string& text);
  void OnPageChanged(int32_t current, int32_t count);
  void OnZoomOut();
  void OnZoomIn();
  void OnZoomBox(int32_t index);
  void OnSignatureBar();  // opens the list of signatures
  // The sign command's "Dibujar en la página" (DrawStampFunction): shows
  // `page`, lets the user drag the stamp's rectangle on it with a crosshair
  // pointer, the status line saying how, and waits in a nested loop until
  // the drag ends (true) or Escape, another document or closing the window
  // ends it (false).
  bool DrawStampRectangle(int32_t page, const StampPosition* offered, StampPosition& drawn,
                          std::string& error);

  // Set by the entry point from the command line; opened by OnCreate.
  std::string initialDocumentPath;
  // Further documents named on the command line: tried in turn while the
  // ones before cannot be opened; those after the one shown are counted.
  std::vector<std::string> moreDocuments;
  // The settings file (CSettingsFile::DefaultPath() in the program); empty:
  // nothing is read or kept. LoadSettings reads it (before Create: it sets
  // the window size); closing the window writes it.
  std::string settingsPath;
  void LoadSettings();
  void SaveSettings();
  // Starts opening the start-up document (pdfinfo, then pdftoppm for its
  // first page at the view's width in the default window size) on a worker
  // thread, so the tools run while GTK starts and builds the window; OnCreate
  // then takes the result instead of running them itself. Call before Create.
  void PreloadStartupDocument();
  // Called once the toolkit has started: too late to preload from then on.
  void ToolkitStarted();

  const Palette& GetPalette() const { return palette_; }
  SignerSettings& Settings() { return settings_; }
  // Where the sign command finds certificates and signers (tests give fakes).
  void SetSignCommandServices(SignCommandServices services) { signServices_ = std::move(services); }
  // The certificate dialog's reason, place and stamp, kept while Sellora runs.
  SignFormChoices& FormChoices() { return formChoices_; }
  const std::string& DocumentPath() const { return documentPath_; }
  int32_t CurrentPage() const { return currentPage_; }
  int32_t PageCount() const { return pageCount_; }
  Lx::CPdfView* PdfView() const { return view_; }
  Lx::CLabel* StatusLabel() const { return status_; }
  Lx::CEdit* PageBox() const { return pageBox_; }
  Lx::CButton* OpenButton() const { return openButton_; }
  Lx::CButton* SignButton() const { return signButton_; }
  Lx::CButton* FirstButton() const { return firstButton_; }
  Lx::CButton* PreviousButton() const { return previousButton_; }
  Lx::CButton* NextButton() const { return nextButton_; }
  Lx::CButton* LastButton() const { return lastButton_; }
  Lx::CLabel* CreditLabel() const { return credit_; }
  Lx::CComboBox* ZoomBox() const { return zoomBox_; }
  Lx::CButton* ZoomOutButton() const { return zoomOut_; }
  Lx::CButton* ZoomInButton() const { return zoomIn_; }
  CSignatureBar* SignatureBarControl() const { return signatureBar_; }
  // The open document's form, its fields overlaid on the shown page.
  CFormLayer* FormLayer() const { return formLayer_; }
  Lx::CButton* SaveButton() const { return saveButton_; }
  // The open document's signatures as last checked, and the check itself
  // (the sign command waits for it before warning about a broken document).
  CDocumentCheck& SignatureCheck() { return signatureCheck_; }
  // Waits for the check of the open document, shows it in the bar and
  // returns it.
  const FileReport& FinishSignatureCheck();
  // From the list of signatures: opens what signature `index` (0-based) of
  // `report` signed, read-only, titled "… — versión firmada por <nombre>";
  // or shows the current page with what changed since it outlined.
  void ShowSignedVersion(const FileReport& report, int32_t index);
  void CompareWithSigned(const FileReport& report, int32_t index);
  // Whether the shown document is a signed version (Firmar refuses it).
  bool ShowingSignedVersion() const { return !signedVersionTitle_.empty(); }
  // The last comparison: the differing areas, in pixels of a rendering
  // `width` x `height` of the current page.
  struct Comparison {
    std::vector<PixelRect> regions;
    int32_t width = 0, height = 0;
  };
  const Comparison& LastComparison() const { return comparison_; }

 private:
  void CreateToolbar();
  void CreatePageControls();
  void CreateZoomControls();
  Lx::CButton* CreateStyledButton(const std::string& caption, const Lx::Rect& r, bool bold);
  void OpenStartupDocument();
  std::string StartupDocumentPath() const;
  void ShowOpenResult(const std::string& path, bool opened);
  // Opens a protected document the view could not open alone: with the
  // password of the document shown (a signed copy of it), or with one the
  // user types. True when it opened; `password` then holds the one used.
  bool OpenProtectedDocument(const std::string& path, std::string& password);
  void UpdatePageControls();
  void UpdateZoomBox();
  void UpdateTitle();
  void StartSignatureCheck(const std::string& path);
  std::string WriteSignedRevision(const FileReport& report, int32_t index);
  void ShowForm(const std::string& path);
  std::vector<Lx::CControl*> WithFieldsAfterView(std::vector<Lx::CControl*> chain,
                                                 const std::vector<Lx::CControl*>& fields) const;
  void ShowSignatureReport(const FileReport& report);

  Palette palette_;
  std::string signedVersionTitle_;  // non-empty while a signed version is shown
  Comparison comparison_;
  Lx::CPdfView* view_ = nullptr;
  Lx::CButton* openButton_ = nullptr;
  Lx::CButton* signButton_ = nullptr;
  Lx::CButton* firstButton_ = nullptr;
  Lx::CButton* previousButton_ = nullptr;
  Lx::CEdit* pageBox_ = nullptr;
  Lx::CButton* nextButton_ = nullptr;
  Lx::CButton* lastButton_ = nullptr;
  Lx::CLabel* status_ = nullptr;
  bool statusError_ = false;  // the status line shows an error: its mark is drawn
  bool statusTall_ = false;   // its message takes two lines: the band is taller
  Lx::CLabel* credit_ = nullptr;
  Lx::CButton* zoomOut_ = nullptr;
  Lx::CComboBox* zoomBox_ = nullptr;
  Lx::CButton* zoomIn_ = nullptr;
  bool updatingZoomBox_ = false;
  // From the settings file: applied once the view exists.
  std::string settingsNote_;
  std::string lastFolder_;
  bool showingSample_ = false;
  std::string savedZoom_;
  CSignatureBar* signatureBar_ = nullptr;
  CFormLayer* formLayer_ = nullptr;
  Lx::CButton* saveButton_ = nullptr;
  // Firmar was pressed once with required fields empty (the second signs).
  bool requiredWarned_ = false;
  CDocumentCheck signatureCheck_;
  std::string documentPath_;
  // The password of the protected document shown, in memory only: the view
  // renders with it and signing opens with it. Wiped when another opens.
  std::string documentPassword_;
  std::string protectedStartupPath_;  // waiting for kProtectedOpenTimer
  // Why command-line documents before the one shown did not open, and how
  // many after it were left out: said once it is shown.
  std::string startupProblems_;
  size_t startupLeftOut_ = 0;
  void ShowStartupNotes();
  int32_t currentPage_ = 0;
  int32_t pageCount_ = 0;
  SignerSettings settings_;
  SignFormChoices formChoices_;
  // While the sign command runs (its dialogs are open, the engine works).
  bool signing_ = false;
  bool documentSigned_ = false;       // the last check found a signature that is not broken
  bool documentBadlySigned_ = false;  // only broken signatures, or unreadable ones
  SignCommandServices signServices_;
  // The preloaded start-up document and the path it was started for.
  std::future<OpenedDocument> startupLoad_;
  std::string startupLoadPath_;
  bool renderPolling_ = false;  // kRenderPollTimer runs
  bool toolkitStartedSet_ = false;
};
