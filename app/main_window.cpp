// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "app/dlg_comparar.h"
#include "app/dlg_firmar.h"
#include "app/dlg_firmas.h"
#include "app/document_password_dialog.h"
#include "app/form_layer.h"
#include "app/page_compare.h"
#include "app/settings_file.h"
#include "app/sign_defaults.h"
#include "app/signature_bar.h"
#include "app/startup_files.h"
#include "app/texts.h"
#include "base/ascii.h"
#include "base/concat.h"
#include "base/decimal.h"
#include "base/files.h"
#include "base/temp_files.h"
#include "base/wipe.h"
#include "lx/app.h"
#include "lx/button.h"
#include "lx/combo_box.h"
#include "lx/edit.h"
#include "lx/file_dialog.h"
#include "lx/label.h"
#include "lx/style.h"
#include "net/http_client.h"
#include "pdf/form/fill_update.h"
#include "pdf/ltv/extend.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/reader_messages.h"
#include "pdf/verify/signed_version.h"
#include "pdf/view/pdf_view.h"
#include "pdf/view/poppler_document.h"

namespace {

constexpr Lx::Color kWhite{255, 255, 255, 255};
constexpr Lx::Color kViewBackground{226, 230, 238, 255};
// Fits a 1280 x 800 screen, and one of 2560 x 1600 at scale 2, with room for
// the desktop's panels.
constexpr Lx::Size kMinimumSize{760, 520};
constexpr Lx::Size kLargestSavedSize{8192, 8192};
constexpr int32_t kButtonFontSize = 12;
constexpr int32_t kZoomBoxWidth = 132;
// On a window narrower than kMinimumSize (the screen's work area is): the
// toolbar still fits from 712 pixels on (1440 x 900 at scale 2 gives 720).
constexpr int32_t kNarrowZoomBoxWidth = 96;
constexpr int32_t kStatusFontSize = 11;
constexpr const char* kNoDocumentHint = app_text::kNoDocumentHint;
using app_text::kDrawStampAgainHint;
using app_text::kDrawStampHint;
using app_text::kPageSizeUnknown;

// Right-anchored page controls: x offsets from the window's width.
constexpr int32_t kFirstButtonFromRight = 308;
constexpr int32_t kSaveButtonLeft = 442;
constexpr int32_t kSaveButtonWidth = 86;
constexpr int32_t kPreviousButtonFromRight = 260;
constexpr int32_t kPageBoxFromRight = 206;
constexpr int32_t kNextButtonFromRight = 106;
constexpr int32_t kLastButtonFromRight = 58;
constexpr int32_t kCreditFromRight = 220;

// The zoom box: the two fits, then the steps of the page view.
constexpr const char* kFitWidthItem = app_text::kFitWidthItem;
constexpr const char* kFitPageItem = app_text::kFitPageItem;
// Keep these ascending: UpdateZoomBox takes the first and last as the limits for the − and +
// buttons. In the zoom box step i sits at index i + 2, after the two fits, so 100 (i = 5) is item
// 7.
constexpr int32_t kZoomSteps[] = {25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400};

std::string ZoomItem(int32_t percent) { return Decimal(percent) + " %"; }

// Settings file keys.
constexpr const char* kKeyFolder = "carpeta";
constexpr const char* kKeyStamp = "sello";
constexpr const char* kKeyStampPages = "sello.paginas";  // with sello=paginas
constexpr const char* kKeyTimeStampServer = "tsa.url";   // only the URL, never a password
constexpr const char* kKeyLevel = "tsa.nivel";           // b-t, b-lt or b-lta
// More PKCS#11 modules, paths only, separated by ':' as in PATH.
constexpr const char* kKeyPkcs11Modules = "pkcs11.modulos";

std::vector<std::string> SplitModulePaths(const std::string& text) {
  std::vector<std::string> paths;
  size_t start = 0;
  for (size_t end; start <= text.size(); start = end + 1) {
    end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) paths.push_back(text.substr(start, end - start));
  }
  return paths;
}
constexpr const char* kKeyZoom = "zoom";
constexpr const char* kKeyWidth = "ventana.ancho";
constexpr const char* kKeyHeight = "ventana.alto";
constexpr const char* kStampNames[] = {"primera", "todas", "ultima", "paginas", "invisible"};

// The integer a "%d" conversion would read at the start of `text` (leading
// white space and a sign allowed), saturated instead of overflowing.
std::optional<int64_t> LeadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // A sign without a digit after it, such as "-", is no number either, and neither is an empty
  // text.
  if (i >= text.size() || !IsAsciiDigit(text[i])) return std::nullopt;
  // 2^40 is far above any int32_t page count, yet ten times it plus 9 still fits in int64_t, so
  // the next step of the loop cannot overflow. Further digits leave the value at this cap.
  constexpr int64_t kSaturation = int64_t{1} << 40;
  int64_t value = 0;
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
    value = std::min(kSaturation, value * 10 + (text[i] - '0'));
  }
  return negative ? -value : value;
}

// The page view's rectangle in a window of the given size; the signatures
// bar, when shown, takes its height from the top.
// Beside the zoom controls, as wide as the room left before the page controls
// (none in a narrow window: Ctrl+S still saves).
Lx::Rect SaveButtonRect(int32_t windowWidth) {
  const int32_t room = windowWidth - kFirstButtonFromRight - 10 - kSaveButtonLeft;
  return {kSaveButtonLeft, 53, room >= 60 ? std::min(kSaveButtonWidth, room) : 0, 30};
}

// The status band: one line, or two for a message too long for one (the
// time-stamp's words after "Firmado: …"), which it then takes from the view.
constexpr int32_t kStatusBand = 28;
constexpr int32_t kTallStatusBand = 44;

Lx::Rect ViewRect(int32_t windowWidth, int32_t windowHeight, bool withBar = false, bool tallStatus = false) {
  const int32_t bar = withBar ? CSignatureBar::kHeight : 0;
  const int32_t status = tallStatus ? kTallStatusBand - kStatusBand : 0;
  return {14, 100 + bar, windowWidth - 28, windowHeight - 136 - bar - status};
}

// The status line; an error's mark stands at its left.
Lx::Rect StatusRect(int32_t windowWidth, int32_t windowHeight, bool error, bool tall = false) {
  const int32_t left = error ? 36 : 14;
  if (tall) return {left, windowHeight - kTallStatusBand + 5, windowWidth - 216 - left, kTallStatusBand - 10};
  return {left, windowHeight - 22, windowWidth - 216 - left, 14};
}

// y = 90 is the lower edge of the toolbar band in Paint (46 + 44), so the bar joins it without a
// gap.
Lx::Rect BarRect(int32_t windowWidth) { return {0, 90, windowWidth, CSignatureBar::kHeight}; }

std::string ButtonStyle(Lx::Color face, Lx::Color text, bool bold) {
  return Lx::MakeButtonStyle(face.r, face.g, face.b, text.r, text.g, text.b, face.r, face.g, face.b, bold,
                             kButtonFontSize);
}

}  // namespace

CMainWindow::CMainWindow() : palette_(DefaultPalette()) {
  title_ = app_text::kWindowTitle;
  rect_ = {0, 0, 900, 680};
  background_ = palette_[kPalWindowBackground];
  // Tokens the system registers and the browser's stores are offered too.
  settings_.registeredModules = true;
  settings_.browserStores = true;
}

CMainWindow::~CMainWindow() {
  WipeSignerSecrets(settings_);
  Wipe(documentPassword_);
}

// The hover style is not bold even for a bold button, so such a button changes weight as well as
// colour under the pointer.
Lx::CButton* CMainWindow::CreateStyledButton(const std::string& caption, const Lx::Rect& r, bool bold) {
  Lx::CButton* button = CreateButton(caption, r);
  button->SetStyle(ButtonStyle(palette_[kPalButtonFace], palette_[kPalButtonText], bold));
  button->SetHoverStyle(ButtonStyle(palette_[kPalButtonHover], palette_[kPalButtonText], false));
  return button;
}

void CMainWindow::CreateToolbar() {
  openButton_ = CreateStyledButton(app_text::kOpenButton, {14, 53, 104, 30}, false);
  openButton_->OnClick(this, &CMainWindow::OnOpen);
  openButton_->SetAccessibleDescription(app_text::kOpenKeys);
  signButton_ = CreateStyledButton(app_text::kSignButton, {126, 53, 96, 30}, true);
  signButton_->OnClick(this, &CMainWindow::OnFirmar);
  signButton_->SetAccessibleDescription(app_text::kSignKeys);
  saveButton_ = CreateStyledButton(app_text::kSaveButton, SaveButtonRect(rect_.width), false);
  saveButton_->OnClick(this, &CMainWindow::OnGuardar);
  saveButton_->SetAccessibleDescription(app_text::kSaveKeys);
  saveButton_->SetVisible(false);
}

void CMainWindow::CreateZoomControls() {
  zoomOut_ = CreateStyledButton("−", {232, 53, 30, 30}, true);
  zoomOut_->OnClick(this, &CMainWindow::OnZoomOut);
  zoomOut_->SetAccessibleName(app_text::kZoomOutName);
  zoomOut_->SetAccessibleDescription(app_text::kZoomOutKeys);
  std::vector<std::string> items = {kFitWidthItem, kFitPageItem};
  for (int32_t step : kZoomSteps) items.push_back(ZoomItem(step));
  zoomBox_ = CreateComboBox(items, {266, 54, kZoomBoxWidth, 28});
  zoomBox_->visibleItems = static_cast<int32_t>(items.size());
  zoomBox_->SetSelection(0);
  zoomBox_->OnSelectionChanged(this, &CMainWindow::OnZoomBox);
  zoomBox_->SetAccessibleName(app_text::kZoomBoxName);
  zoomIn_ = CreateStyledButton("+", {402, 53, 30, 30}, true);
  zoomIn_->OnClick(this, &CMainWindow::OnZoomIn);
  zoomIn_->SetAccessibleName(app_text::kZoomInName);
  zoomIn_->SetAccessibleDescription(app_text::kZoomInKeys);
}

void CMainWindow::CreatePageControls() {
  const int32_t w = rect_.width;
  firstButton_ = CreateStyledButton("<<", {w - kFirstButtonFromRight, 53, 44, 30}, false);
  firstButton_->OnClick(this, &CMainWindow::OnFirstPage);
  previousButton_ = CreateStyledButton("<", {w - kPreviousButtonFromRight, 53, 44, 30}, false);
  previousButton_->OnClick(this, &CMainWindow::OnPreviousPage);
  pageBox_ = CreateEdit("0 / 0", {w - kPageBoxFromRight, 54, 90, 28});
  pageBox_->OnEnter(this, &CMainWindow::OnPageBoxEnter);
  // The page being typed is rendered ahead, so Enter finds it ready.
  pageBox_->OnChange([this](const std::string& text) {
    const std::optional<int64_t> number = LeadingInteger(text);
    if (view_ != nullptr && number && *number >= 1 && *number <= pageCount_ && *number - 1 != currentPage_)
      view_->PrefetchPage(static_cast<int32_t>(*number - 1));
  });
  nextButton_ = CreateStyledButton(">", {w - kNextButtonFromRight, 53, 44, 30}, false);
  nextButton_->OnClick(this, &CMainWindow::OnNextPage);
  lastButton_ = CreateStyledButton(">>", {w - kLastButtonFromRight, 53, 44, 30}, false);
  lastButton_->OnClick(this, &CMainWindow::OnLastPage);
  struct Words {
    Lx::CControl* control;
    const char* name;
    const char* keys;
  };
  for (const Words& w : {Words{firstButton_, app_text::kFirstPageName, app_text::kFirstPageKeys},
                         Words{previousButton_, app_text::kPreviousPageName, app_text::kPreviousPageKeys},
                         Words{pageBox_, app_text::kPageBoxName, app_text::kPageBoxKeys},
                         Words{nextButton_, app_text::kNextPageName, app_text::kNextPageKeys},
                         Words{lastButton_, app_text::kLastPageName, app_text::kLastPageKeys}}) {
    w.control->SetAccessibleName(w.name);
    w.control->SetAccessibleDescription(w.keys);
  }
  for (Lx::CButton* button : {firstButton_, previousButton_, nextButton_, lastButton_})
    button->SetEnabled(false);
}

bool CMainWindow::OnCreate() {
  SetResizable(true);
  SetMinSize(kMinimumSize);
  const int32_t w = rect_.width, h = rect_.height;
  CreateToolbar();
  CreatePageControls();
  view_ = Lx::AddPdfView(*this, ViewRect(w, h));
  view_->background = kViewBackground;
  view_->SetAccessibleName(app_text::kPageViewName);
  view_->OnPageChanged(this, &CMainWindow::OnPageChanged);
  // Before the fields' controls, which it lays over the page as it paints.
  formLayer_ = AddControl(std::make_unique<CFormLayer>(*this, *view_));
  signatureBar_ = AddControl(std::make_unique<CSignatureBar>());
  signatureBar_->SetRect(BarRect(w));
  signatureBar_->SetVisible(false);
  signatureBar_->OnClick(this, &CMainWindow::OnSignatureBar);
  signatureBar_->SetAccessibleDescription(app_text::kSeeSignaturesKeys);
  if (savedZoom_ == "pagina") {
    view_->SetZoom(Lx::ZoomMode::FitPage);
  } else if (!savedZoom_.empty() && savedZoom_ != "ancho") {
    int32_t percent = 0;
    const auto [end, ec] = std::from_chars(savedZoom_.data(), savedZoom_.data() + savedZoom_.size(), percent);
    if (ec == std::errc() && end == savedZoom_.data() + savedZoom_.size())
      view_->SetZoom(Lx::ZoomMode::Percent, percent);
  }
  view_->OnZoomChanged([this] { UpdateZoomBox(); });
  view_->OnRenderPending([this] {
    if (!renderPolling_) renderPolling_ = SetTimer(kRenderPollTimer, kRenderPollMs);
  });
  // Created after the view: its list opens over the page.
  CreateZoomControls();
  UpdateZoomBox();
  status_ = CreateLabel("", StatusRect(w, h, false));
  status_->SetFontSize(kStatusFontSize);
  status_->SetTextColor(kWhite);
  status_->wrap = true;
  status_->scrolls = true;  // a narrow window may need more than two lines
  status_->role = Lx::AccessibleRole::StatusBar;
  status_->SetAccessibleName(app_text::kStatusLineName);
  credit_ = CreateLabel(app_text::kCredit, {w - kCreditFromRight, h - 22, 206, 14});
  credit_->SetFontSize(kStatusFontSize);
  credit_->bold = true;
  credit_->SetTextColor(palette_[kPalCreditText]);
  credit_->align = Lx::Align::Right;
  SetFocus(view_);
  OnSize({w, h});
  OpenStartupDocument();
  if (!settingsNote_.empty()) SetStatus(settingsNote_, true);
  UpdateTitle();
  return true;
}

// The command-line document, else the start-up guide; empty when there is none.
std::string CMainWindow::StartupDocumentPath() const {
  if (!initialDocumentPath.empty()) return initialDocumentPath;
  return SampleDocumentPath();
}

void CMainWindow::PreloadStartupDocument() {
  const std::string path = StartupDocumentPath();
  if (path.empty() || startupLoad_.valid() || toolkitStartedSet_) return;
  startupLoadPath_ = path;
  // GDK's scale is only known once it starts; GDK_SCALE is what it will read.
  double scale = 1;
  if (const char* gdkScale = std::getenv("GDK_SCALE");
      gdkScale != nullptr && gdkScale[0] >= '2' && gdkScale[0] <= '4' && gdkScale[1] == 0) {
    scale = gdkScale[0] - '0';
  }
  const int32_t width = Lx::CPdfView::RenderWidthFor(ViewRect(rect_.width, rect_.height), scale);
  startupLoad_ = OpenPopplerDocumentAsync(path, 0, width);
}

void CMainWindow::ToolkitStarted() { toolkitStartedSet_ = true; }

namespace {

// Why the document does not open with `password`; empty when it does.
std::string OpenProblem(const std::string& path, const std::string& password) {
  SourcePdf pdf;
  std::string error;
  return LoadSourcePdf(path, pdf, error, password) ? std::string() : error;
}

bool NeedsPassword(const std::string& path) { return OpenProblem(path, {}) == reader_text::kNeedsPassword; }

}  // namespace

// The start-up document, else a hint.
void CMainWindow::OpenStartupDocument() {
  const std::string path = StartupDocumentPath();
  if (path.empty()) {
    SetStatus(kNoDocumentHint, false);
    return;
  }
  // The sample is not the user's document: its folder is not remembered.
  showingSample_ = initialDocumentPath.empty();
  bool opened = false;
  if (startupLoad_.valid() && startupLoadPath_ == path && view_ != nullptr) {
    OpenedDocument preload = startupLoad_.get();
    opened = view_->OpenDocument(std::move(preload.document), path, preload.error);
  } else {
    opened = view_->OpenDocument(path);
  }
  // A document that does not open gives way to the next one named: the
  // user sees a document and is told why the others are not shown.
  std::string shown = path;
  size_t next = 0;
  startupProblems_.clear();
  while (!opened && next < moreDocuments.size() && !NeedsPassword(shown)) {
    startupProblems_ += (startupProblems_.empty() ? "" : " ") + view_->ErrorText();
    shown = moreDocuments[next++];
    opened = view_->OpenDocument(shown);
  }
  startupLeftOut_ = moreDocuments.size() - next;
  // A protected document asks for its password once the window shows.
  if (!opened && NeedsPassword(shown)) {
    protectedStartupPath_ = shown;
    SetTimer(kProtectedOpenTimer, 1);
    return;
  }
  ShowOpenResult(shown, opened);
  showingSample_ = showingSample_ && documentPath_ == shown;
  view_->GoToPage(0);
  ShowStartupNotes();
}

void CMainWindow::ShowStartupNotes() {
  std::string text = status_->Text();
  const bool problems = !startupProblems_.empty();
  if (problems) {
    // Without any document shown, the last reason is already the status.
    text = documentPath_.empty() ? startupProblems_ + " " + text
                                 : app_text::NotOpenedShowing(startupProblems_, documentPath_);
  }
  if (startupLeftOut_ > 0)
    text = app_text::IgnoredArguments(text, Decimal(static_cast<int64_t>(startupLeftOut_)),
                                      startupLeftOut_ == 1);
  if (problems || startupLeftOut_ > 0) SetStatus(text, problems || statusError_);
  startupProblems_.clear();
  startupLeftOut_ = 0;
}

void CMainWindow::Paint(Lx::CCanvas& canvas) {
  const int32_t w = rect_.width, h = rect_.height;
  canvas.FillRect({0, 0, w, 46}, palette_[kPalHeaderBand]);
  canvas.DrawText(app_text::kProductName, {18, 2}, palette_[kPalProductName], "system", 24, true, false);
  canvas.DrawText(app_text::kSubtitle, {19, 30}, palette_[kPalSubtitle], "system", 11, false, false);
  canvas.DrawLine({0, 45}, {w, 45}, palette_[kPalHeaderLine], 1);
  canvas.FillRect({0, 46, w, 44}, palette_[kPalToolbarBand]);
  // A message wider than its line takes a second one: the band grows
  // before the controls are drawn.
  if (status_ != nullptr) {
    const int32_t room = StatusRect(w, h, statusError_).width;
    const bool tall =
        !status_->Text().empty() &&
        canvas.MeasureText(status_->Text(), status_->fontFamily, kStatusFontSize, false, false).width > room;
    if (tall != statusTall_) {
      statusTall_ = tall;
      OnSize({w, h});
    }
  }
  const int32_t band = statusTall_ ? kTallStatusBand : kStatusBand;
  canvas.FillRect({0, h - band, w, band}, palette_[kPalStatusBand]);
  if (statusError_) {
    // Not the colour alone: an error carries a mark, a "!" in a disc.
    const Lx::Rect disc{14, statusTall_ ? h - band / 2 - 8 : h - 23, 16, 16};
    canvas.FillEllipse(disc, palette_[kPalErrorText]);
    const Lx::Size m = canvas.MeasureText("!", "system", 12, true, false);
    canvas.DrawText("!", {disc.x + (disc.width - m.width) / 2, disc.y + (disc.height - m.height) / 2},
                    palette_[kPalStatusBand], "system", 12, true, false);
  }
}

void CMainWindow::OnSize(const Lx::Size& size) {
  const int32_t w = size.width, h = size.height;
  if (firstButton_ == nullptr) return;
  // Narrower than usual (a scaled small screen): a narrower zoom box keeps
  // the page controls clear of it.
  if (zoomBox_ != nullptr) {
    const bool narrow = w < kMinimumSize.width;
    const int32_t box = narrow ? kNarrowZoomBoxWidth : kZoomBoxWidth;
    zoomBox_->SetRect({266, 54, box, 28});
    zoomIn_->SetRect({266 + box + 4, 53, 30, 30});
  }
  if (saveButton_ != nullptr) {
    saveButton_->SetRect(SaveButtonRect(w));
    saveButton_->SetVisible(formLayer_ != nullptr && formLayer_->HasForm() && SaveButtonRect(w).width > 0);
  }
  firstButton_->SetRect({w - kFirstButtonFromRight, 53, 44, 30});
  previousButton_->SetRect({w - kPreviousButtonFromRight, 53, 44, 30});
  pageBox_->SetRect({w - kPageBoxFromRight, 54, 90, 28});
  nextButton_->SetRect({w - kNextButtonFromRight, 53, 44, 30});
  lastButton_->SetRect({w - kLastButtonFromRight, 53, 44, 30});
  const bool bar = signatureBar_ != nullptr && signatureBar_->IsVisible();
  if (signatureBar_ != nullptr) signatureBar_->SetRect(BarRect(w));
  if (view_ != nullptr) view_->SetRect(ViewRect(w, h, bar, statusTall_));
  if (status_ != nullptr) status_->SetRect(StatusRect(w, h, statusError_, statusTall_));
  if (credit_ != nullptr) credit_->SetRect({w - kCreditFromRight, h - 22, 206, 14});
  Invalidate();
}

void CMainWindow::LoadDocument(const std::string& path) {
  if (view_ == nullptr) return;
  std::string password;
  bool opened = view_->OpenDocument(path);
  if (!opened && !OpenProtectedDocument(path, password)) {
    ShowOpenResult(path, false);
    return;
  }
  Wipe(documentPassword_);
  documentPassword_ = std::move(password);
  showingSample_ = false;
  signedVersionTitle_.clear();
  ShowOpenResult(path, true);
}

bool CMainWindow::OpenProtectedDocument(const std::string& path, std::string& password) {
  auto opens = [&path](const std::string& candidate) { return OpenProblem(path, candidate); };
  // Only a document that asks for a password: any other failure is the view's to tell.
  if (!NeedsPassword(path)) return false;
  if (!documentPassword_.empty() && opens(documentPassword_).empty()) {
    password = documentPassword_;
  } else {
    CDocumentPasswordDialog dialog(this, palette_, FileNameOf(path), opens);
    if (dialog.DoModal() != Lx::kDialogAccepted || dialog.Password().empty()) {
      SetStatus(app_text::DocumentNotOpened(FileNameOf(path)), true);
      return false;
    }
    password = dialog.Password();
  }
  std::string error;
  std::unique_ptr<Lx::Pdf::IDocument> document = OpenPopplerDocument(path, error, password);
  if (view_->OpenDocument(std::move(document), path, error)) return true;
  Wipe(password);
  return false;
}

void CMainWindow::ShowOpenResult(const std::string& path, bool opened) {
  if (opened) {
    documentPath_ = path;
    statusError_ = false;
    status_->SetRect(StatusRect(rect_.width, rect_.height, false, statusTall_));
    status_->SetText(path);
    status_->SetTextColor(kWhite);
    status_->SetAccessibleDescription("");
    UpdatePageControls();
    UpdateTitle();
    UpdateZoomBox();
    // A bare name says nothing of where the user keeps documents.
    if (!showingSample_ && path.find('/') != std::string::npos) lastFolder_ = FolderOf(path);
    StartSignatureCheck(path);
    ShowForm(path);
  } else {
    // The reason names the file; the shown document (if any) stays.
    SetStatus(view_->ErrorText(), true);
  }
  Invalidate();
}

// The check runs on a worker; the bar stays hidden until it answers, so the
// first page is never held back by it.
void CMainWindow::StartSignatureCheck(const std::string& path) {
  documentSigned_ = false;
  documentBadlySigned_ = false;
  if (signatureBar_ == nullptr) return;
  signatureBar_->SetState({});
  OnSize({rect_.width, rect_.height});
  signatureCheck_.Start(path, documentPassword_);
  SetTimer(kSignatureCheckTimer, kSignatureCheckPollMs);
}

void CMainWindow::OnTimer(uint32_t id) {
  if (id == kProtectedOpenTimer) {
    KillTimer(kProtectedOpenTimer);
    const std::string path = std::move(protectedStartupPath_);
    protectedStartupPath_.clear();
    if (!path.empty()) LoadDocument(path);
    if (view_ != nullptr) view_->GoToPage(0);
    ShowStartupNotes();
    return;
  }
  if (id == kRenderPollTimer) {
    if (view_ == nullptr || !view_->PollRender()) {
      KillTimer(kRenderPollTimer);
      renderPolling_ = false;
    }
    return;
  }
  if (id != kSignatureCheckTimer) return;
  FileReport report;
  if (!signatureCheck_.TakeResult(report)) return;
  KillTimer(kSignatureCheckTimer);
  ShowSignatureReport(report);
}

void CMainWindow::ShowSignatureReport(const FileReport& report) {
  if (report.path != documentPath_) return;  // another document was opened meanwhile
  // "(firmado)" only for a signature that holds; one that is broken, or a
  // signed file that cannot be read, is named so.
  documentSigned_ = std::any_of(report.signatures.begin(), report.signatures.end(),
                                [](const SignatureReport& s) { return s.verdict != Verdict::Broken; });
  documentBadlySigned_ = !documentSigned_ && (!report.signatures.empty() || report.looksSigned);
  UpdateTitle();
  signatureBar_->SetState(SignatureBar(report));
  OnSize({rect_.width, rect_.height});
}

// Lets a caller have the result now instead of at the next timer tick. The timer is stopped first
// because this call delivers the report itself. With no check running it returns the last report,
// which may belong to another path, so callers compare report.path with the open document.
const FileReport& CMainWindow::FinishSignatureCheck() {
  if (signatureCheck_.Running()) {
    KillTimer(kSignatureCheckTimer);
    ShowSignatureReport(signatureCheck_.Wait());
  }
  return signatureCheck_.Last();
}

void CMainWindow::OnSignatureBar() {
  const FileReport report = signatureCheck_.Last();
  CDlgFirmas dialog(this, palette_, report);
  dialog.DoModal();
  const int32_t chosen = dialog.ChosenSignature();
  if (chosen < 0 || static_cast<size_t>(chosen) >= report.signatures.size()) return;
  if (dialog.ChosenAction() == CDlgFirmas::Action::ShowSigned) ShowSignedVersion(report, chosen);
  if (dialog.ChosenAction() == CDlgFirmas::Action::Compare) CompareWithSigned(report, chosen);
}

// What signature `index` signed, written to the private temporary folder
// (it goes with Sellora); empty when it cannot be.
std::string CMainWindow::WriteSignedRevision(const FileReport& report, int32_t index) {
  const SignatureReport& s = report.signatures[static_cast<size_t>(index)];
  const std::string path = TempPath(".pdf");
  if (path.empty() || !s.byteRangeOk || !WriteSignedVersion(report.path, s.signedEnd, path)) return "";
  return path;
}

void CMainWindow::ShowSignedVersion(const FileReport& report, int32_t index) {
  const std::string path = WriteSignedRevision(report, index);
  if (path.empty()) return SetStatus(app_text::kSignedVersionUnavailable, true);
  const SignatureReport& s = report.signatures[static_cast<size_t>(index)];
  const std::string name = FileNameOf(report.path);
  const std::string signer = DisplayText(s.signerName);
  const std::string folder = lastFolder_;
  LoadDocument(path);
  lastFolder_ = folder;  // the temporary folder is not where the user keeps documents
  if (documentPath_ != path) return;
  signedVersionTitle_ = app_text::SignedVersionTitle(name, signer);
  UpdateTitle();
  SetStatus(app_text::SignedVersionShown(name, Decimal(index + 1), signer), false);
}

void CMainWindow::CompareWithSigned(const FileReport& report, int32_t index) {
  if (view_ == nullptr || view_->Document() == nullptr || documentPath_ != report.path) return;
  const std::string path = WriteSignedRevision(report, index);
  if (path.empty()) return SetStatus(app_text::kSignedVersionUnavailable, true);
  // Both pages at one resolution: the width the signed page would have at
  // 150 pixels per inch (612 points, a letter page, when unknown).
  const int32_t page = currentPage_;
  const Lx::Pdf::PageSize size = view_->Document()->PageSizeOf(page);
  const int32_t width = static_cast<int32_t>((size.width > 0 ? size.width : 612) * 150 / 72);
  std::string error;
  Lx::Pdf::PageImage now, then;
  std::unique_ptr<Lx::Pdf::IDocument> current = OpenPopplerDocument(documentPath_, error);
  if (current == nullptr || !current->RenderPage(page, width, now, error))
    return SetStatus(app_text::CompareFailed(error), true);
  std::unique_ptr<Lx::Pdf::IDocument> signedDocument = OpenPopplerDocument(path, error);
  // A page the signed revision lacks differs as a whole.
  if (signedDocument != nullptr && page < signedDocument->PageCount())
    signedDocument->RenderPage(page, width, then, error);
  comparison_.regions = DifferingRegions(then, now);
  comparison_.width = now.width;
  comparison_.height = now.height;
  OutlineRegions(now, comparison_.regions);
  const std::string pageNumber = Decimal(page + 1);
  const size_t count = comparison_.regions.size();
  const std::string summary =
      count == 0 ? app_text::CompareNothing(pageNumber)
                 : app_text::CompareRegions(pageNumber, Decimal(static_cast<int64_t>(count)), count == 1);
  CDlgComparar dialog(this, palette_, app_text::CompareTitle(Decimal(index + 1)), std::move(now), summary);
  dialog.DoModal();
}

void CMainWindow::SetStatus(const std::string& text, bool error) {
  if (status_ == nullptr) return;
  statusError_ = error;
  status_->SetRect(StatusRect(rect_.width, rect_.height, error, statusTall_));
  status_->SetTextColor(error ? palette_[kPalErrorText] : kWhite);
  status_->SetText(text);
  status_->SetAccessibleDescription(error ? app_text::kErrorWord : "");
  Invalidate();
  Announce(error ? Concat({app_text::kErrorWord, ": ", text}) : text);
}

void CMainWindow::OnFirmar() {
  // A second Firmar (a double click, a click queued behind the dialog) while
  // one runs would open a second dialog and sign twice.
  if (signing_) return;
  // The signed version of a document is shown to be read, not signed anew.
  if (!signedVersionTitle_.empty()) return SetStatus(app_text::kSignedVersionReadOnly, true);
  // Files dropped meanwhile must not change the document being signed.
  signing_ = true;
  struct EndSigning {
    bool& flag;
    ~EndSigning() { flag = false; }
  } endSigning{signing_};
  SignCommandServices services = signServices_;
  if (!services.drawStamp)
    services.drawStamp = [this](int32_t page, const StampPosition* offered, StampPosition& drawn,
                                std::string& error) {
      return DrawStampRectangle(page, offered, drawn, error);
    };
  SignCommand command(services, palette_);
  command.OnProgress([this](const std::string& text, bool error) {
    SetStatus(text, error);
    Invalidate();  // repaints at once: dialogs and the engine block the window
  });
  const bool open = PdfView() != nullptr && PdfView()->Document() != nullptr;
  // The dialog warns about a broken or altered signature of this document.
  const FileReport& signatures = FinishSignatureCheck();
  if (open && signatures.path == DocumentPath())
    command.SetDocumentWarning({SigningWarning(signatures), SigningQuestion(signatures)});
  if (open && formLayer_ != nullptr && formLayer_->HasForm()) {
    // Required fields left empty are marked first; a second Firmar signs anyway.
    const std::vector<std::string> empty = formLayer_->EmptyRequired();
    if (!empty.empty() && !requiredWarned_) {
      requiredWarned_ = true;
      formLayer_->MarkRequired(true);
      std::string names;
      for (const std::string& name : empty) names += (names.empty() ? "" : ", ") + name;
      SetStatus(app_text::RequiredEmpty(names), true);
      return;
    }
    command.SetFormValues(formLayer_->Values());
  }
  command.SetDocumentPassword(&documentPassword_);
  const SignOutcome outcome = command.Run(*this, open ? DocumentPath() : std::string(),
                                          open ? PdfView()->PageCount() : 0, {settings_, formChoices_});
  if (!outcome.signedPath.empty()) {
    LoadDocument(outcome.signedPath);
    // The user sees the stamp just made: its page, scrolled to it.
    if (outcome.stampedPage >= 0 && PdfView() != nullptr) {
      PdfView()->GoToPage(outcome.stampedPage);
      if (const std::optional<::PageBox>& r = outcome.stampShown; r)
        PdfView()->ScrollIntoView({r->x0, r->y0, r->width(), r->height()});
    }
  }
  if (!outcome.status.empty()) SetStatus(outcome.status, outcome.error);
  Invalidate();
}

// The fields over the page, in the form's order, right after the page view.
std::vector<Lx::CControl*> CMainWindow::WithFieldsAfterView(std::vector<Lx::CControl*> chain,
                                                            const std::vector<Lx::CControl*>& fields) const {
  // The layer itself only places the fields: nothing to read or reach.
  std::erase_if(chain, [&](Lx::CControl* c) {
    return c == formLayer_ || std::find(fields.begin(), fields.end(), c) != fields.end();
  });
  const auto at = std::find(chain.begin(), chain.end(), view_);
  chain.insert(at == chain.end() ? chain.end() : at + 1, fields.begin(), fields.end());
  return chain;
}

std::vector<Lx::CControl*> CMainWindow::FocusChain() const {
  if (formLayer_ == nullptr || view_ == nullptr) return Lx::CWindow::FocusChain();
  return WithFieldsAfterView(Lx::CWindow::FocusChain(), formLayer_->FocusOrder());
}

std::vector<Lx::CControl*> CMainWindow::ReadingOrder() const {
  if (formLayer_ == nullptr || view_ == nullptr) return Lx::CWindow::ReadingOrder();
  return WithFieldsAfterView(Lx::CWindow::ReadingOrder(), formLayer_->ShownControls());
}

void CMainWindow::OnGuardar() {
  if (signing_ || formLayer_ == nullptr || documentPath_.empty()) return;
  const std::vector<FieldValue> values = formLayer_->Values();
  if (values.empty()) {
    SetStatus(app_text::kNothingFilled, true);
    return;
  }
  FilledCopy copy;
  if (!WriteFilledCopy(documentPath_, values, FilledCopyNames(documentPath_), copy, documentPassword_)) {
    SetStatus(copy.error, true);
    return;
  }
  LoadDocument(copy.outputPath);
  SetStatus(app_text::FilledSaved(copy.outputPath, Decimal(copy.size)), false);
}

// The form of the document just shown: its fields get controls over the page.
void CMainWindow::ShowForm(const std::string& path) {
  if (formLayer_ == nullptr) return;
  requiredWarned_ = false;
  formLayer_->Load(path, documentPassword_);
  formLayer_->ShowPage(view_ != nullptr ? view_->CurrentPage() : 0);
  if (saveButton_ != nullptr)
    saveButton_->SetVisible(formLayer_->HasForm() && saveButton_->GetRect().width > 0);
  if (!formLayer_->HasForm()) return;
  const size_t fillable = formLayer_->FillableCount();
  std::string text = app_text::FormFound(Decimal(fillable), fillable == 1);
  if (formLayer_->HasScripts()) text += app_text::kFormScriptsNotRun;
  SetStatus(text, false);
}

bool CMainWindow::DrawStampRectangle(int32_t page, const StampPosition* offered, StampPosition& drawn,
                                     std::string& error) {
  if (view_ == nullptr || view_->Document() == nullptr) return false;
  view_->GoToPage(page);
  std::optional<Lx::PageGeometry::PointRect> initial;
  if (offered != nullptr)
    initial = Lx::PageGeometry::PointRect{offered->x, offered->y, offered->width, offered->height};
  // The callback below refers to these locals, so the drawing must be over before this function
  // returns.
  std::atomic<bool> done{false};
  std::optional<Lx::PageGeometry::PointRect> result;
  const bool started = view_->BeginRectangle(
      [&](std::optional<Lx::PageGeometry::PointRect> r) {
        result = r;
        // Ends the nested loop, which watches this flag; the result is stored first so it is
        // complete when the loop stops.
        done.store(true);
      },
      initial);
  if (!started) {
    // Only this failure fills in error. A cancelled drawing also returns false but leaves error
    // untouched, so the caller can tell the two apart.
    error = kPageSizeUnknown;
    return false;
  }
  SetStatus(offered != nullptr ? kDrawStampAgainHint : kDrawStampHint, false);
  SetFocus(view_);  // Enter and Escape go to the view
  if (Impl() != nullptr) Impl()->SetCrosshairCursor(true);
  Invalidate();
  Lx::LxApp* app = Lx::LxApp::Current();
  if (app != nullptr && app->Backend() != nullptr) app->Backend()->RunModal(&done);
  // The loop may also end with the application quitting.
  view_->CancelRectangle();
  if (Impl() != nullptr) Impl()->SetCrosshairCursor(false);
  Invalidate();
  // Empty when the drawing was cancelled or the loop ended without a rectangle; drawn is then left
  // unchanged.
  if (!result) return false;
  drawn = StampPosition{StampCorner::Custom, result->x, result->y, result->width, result->height};
  return true;
}

void CMainWindow::OnKeyDown(Lx::Key key, uint32_t modifiers) {
  if (key == Lx::Key::Escape && view_ != nullptr) view_->CancelRectangle();
  if (key == static_cast<Lx::Key>(static_cast<uint16_t>(Lx::Key::F1) + 1) &&
      (modifiers & (Lx::Mod::Control | Lx::Mod::Alt)) == 0)
    OnFirmar();
}

void CMainWindow::OnOpen() {
  // While a signature is made (the stamp's rectangle drawn, say) the
  // document stays.
  if (signing_) return;
  Lx::FileDialogRequest request;
  request.title = app_text::kOpenDialogTitle;
  request.filter = "*.pdf";
  // The open document, else the last folder a document came from.
  // The user's document, else the folder the last one came from (the sample
  // lies among the programs).
  const bool fromDocument = !documentPath_.empty() && (!showingSample_ || lastFolder_.empty());
  // With the sample on screen and "/tmp/docs" remembered, the dialog gets "/tmp/docs/", the slash
  // marking it as a folder. With the sample and no remembered folder it gets the sample's own
  // path.
  request.initialPath = fromDocument ? documentPath_ : lastFolder_.empty() ? "" : lastFolder_ + "/";
  if (Lx::ShowOpenFileDialog(request) != Lx::kFileChosen) {
    if (!request.error.empty()) SetStatus(request.error, true);
    return;
  }
  LoadDocument(request.resultPath);
  if (view_ == nullptr) return;
  view_->GoToPage(0);
  SetFocus(view_);
}

void CMainWindow::OnFirstPage() {
  if (view_ != nullptr) view_->GoToPage(0);
}
void CMainWindow::OnPreviousPage() {
  if (view_ != nullptr) view_->GoToPage(currentPage_ - 1);
}
void CMainWindow::OnNextPage() {
  if (view_ != nullptr) view_->GoToPage(currentPage_ + 1);
}
void CMainWindow::OnLastPage() {
  if (view_ != nullptr) view_->GoToPage(pageCount_ - 1);
}

// A number above the page count goes to the last page; anything else that
// is not a page number just restores the box. The box is rewritten in every
// case, also when the page typed is the one already shown.
void CMainWindow::OnPageBoxEnter(const std::string& text) {
  const std::optional<int64_t> number = LeadingInteger(text);
  // The box shows text like "3 / 12", and LeadingInteger stops at the space, so pressing Enter on
  // it unchanged goes to page 3, index 2. With 12 pages, "99" goes to index 11, while "0" and "-3"
  // only restore the text.
  if (view_ != nullptr && pageCount_ >= 1 && number && *number > 0) {
    view_->GoToPage(static_cast<int32_t>(std::min<int64_t>(*number, pageCount_)) - 1);
  }
  UpdatePageControls();
}

void CMainWindow::OnPageChanged(int32_t current, int32_t count) {
  const bool changed = current != currentPage_ || count != pageCount_;
  if (formLayer_ != nullptr) formLayer_->ShowPage(current);
  currentPage_ = current;
  pageCount_ = count;
  UpdatePageControls();
  Invalidate();
  if (changed && count >= 1) Announce(app_text::PageOf(Decimal(current + 1), Decimal(count)));
}

void CMainWindow::OnZoomOut() {
  if (view_ != nullptr) view_->ZoomOut();
}

void CMainWindow::OnZoomIn() {
  if (view_ != nullptr) view_->ZoomIn();
}

void CMainWindow::OnZoomBox(int32_t index) {
  if (updatingZoomBox_ || view_ == nullptr || index < 0) return;
  if (index == 0)
    view_->SetZoom(Lx::ZoomMode::FitWidth);
  else if (index == 1)
    view_->SetZoom(Lx::ZoomMode::FitPage);
  else if (index - 2 < static_cast<int32_t>(std::size(kZoomSteps)))
    view_->SetZoom(Lx::ZoomMode::Percent, kZoomSteps[index - 2]);
  SetFocus(view_);
}

// The box names the zoom mode; in Percent mode the step shown.
void CMainWindow::UpdateZoomBox() {
  if (zoomBox_ == nullptr || view_ == nullptr) return;
  int32_t index = 0;
  if (view_->GetZoomMode() == Lx::ZoomMode::FitPage) index = 1;
  if (view_->GetZoomMode() == Lx::ZoomMode::Percent) {
    for (size_t i = 0; i < std::size(kZoomSteps); ++i) {
      if (kZoomSteps[i] == view_->ZoomPercent()) index = static_cast<int32_t>(i) + 2;
    }
  }
  updatingZoomBox_ = true;
  zoomBox_->SetSelection(index);
  updatingZoomBox_ = false;
  // Both limits follow the view's percentage in every mode, fits included: at 25 or below − is
  // disabled, at 400 or above + is.
  zoomOut_->SetEnabled(view_->ZoomPercent() > kZoomSteps[0]);
  zoomIn_->SetEnabled(view_->ZoomPercent() < kZoomSteps[std::size(kZoomSteps) - 1]);
}

void CMainWindow::UpdateTitle() {
  if (documentPath_.empty()) {
    SetTitle(app_text::kProductName);
    return;
  }
  if (!signedVersionTitle_.empty()) {
    SetTitle(signedVersionTitle_);
    return;
  }
  const std::string name = FileNameOf(documentPath_);
  SetTitle(documentSigned_        ? app_text::SignedDocumentTitle(name)
           : documentBadlySigned_ ? app_text::BadlySignedDocumentTitle(name)
                                  : app_text::DocumentTitle(name));
}

bool CMainWindow::OnShortcut(const Lx::Event& e) {
  if (e.type != Lx::EventType::Char || e.Has(Lx::Mod::Alt)) return false;
  if (e.Has(Lx::Mod::Shift) && (e.key == 'f' || e.key == 'F')) {
    OnFirmar();
    return true;
  }
  if (e.Has(Lx::Mod::Shift) && (e.key == 'v' || e.key == 'V')) {
    if (signatureBar_ != nullptr && signatureBar_->IsVisible()) OnSignatureBar();
    return true;
  }
  switch (e.key) {
    case 'o':
    case 'O': OnOpen(); return true;
    case 's':
    case 'S': OnGuardar(); return true;
    case 'w':
    case 'W':
    case 'q':
    case 'Q': Close(); return true;
    case '+':
    case '=': OnZoomIn(); return true;
    case '-': OnZoomOut(); return true;
    case '0':
      if (view_ != nullptr) view_->SetZoom(Lx::ZoomMode::FitWidth);
      return true;
    default: return false;
  }
}

void CMainWindow::OnDropFiles(const std::vector<std::string>& paths) {
  if (paths.empty() || signing_) return;
  LoadDocument(paths.front());
  if (view_ != nullptr) view_->GoToPage(0);
  if (paths.size() > 1 && view_ != nullptr && documentPath_ == paths.front()) {
    const int32_t more = static_cast<int32_t>(paths.size()) - 1;
    SetStatus(app_text::IgnoredDrops(paths.front(), Decimal(more), more == 1), false);
  }
  SetFocus(view_);
}

// Returning false keeps the window open. The nested loop in DrawStampRectangle then ends and the
// sign command can unwind while the window still exists; a second close goes through.
bool CMainWindow::OnClose() {
  // Closing while the stamp's rectangle is drawn ends the drawing (nothing
  // is signed) and keeps the window, whose sign command is still running.
  if (view_ != nullptr && view_->IsDrawingRectangle()) {
    view_->CancelRectangle();
    return false;
  }
  SaveSettings();
  return true;
}

void CMainWindow::LoadSettings() {
  if (settingsPath.empty()) return;
  CSettingsFile file(settingsPath);
  file.Load();
  settingsNote_ = file.Note();
  lastFolder_ = file.Get(kKeyFolder);
  formChoices_.tsaUrl = file.Get(kKeyTimeStampServer);
  // A URL with a password (written by an older version) is neither used nor kept.
  if (UrlHasUserInfo(formChoices_.tsaUrl)) formChoices_.tsaUrl.clear();
  SignatureLevel level = SignatureLevel::BT;
  if (ParseSignatureLevel(file.Get(kKeyLevel), level) && level != SignatureLevel::BB)
    formChoices_.level = level;
  savedZoom_ = file.Get(kKeyZoom);
  settings_.pkcs11Modules = SplitModulePaths(file.Get(kKeyPkcs11Modules));
  const std::string stamp = file.Get(kKeyStamp);
  for (size_t i = 0; i < std::size(kStampNames); ++i) {
    if (stamp == kStampNames[i]) formChoices_.stampMode = StampModeForIndex(static_cast<int32_t>(i));
  }
  // "Páginas específicas" comes back with its list; without one it would
  // only make the next Firmar complain.
  formChoices_.pages = file.Get(kKeyStampPages);
  if (formChoices_.stampMode == StampMode::ListedPages && formChoices_.pages.empty())
    formChoices_.stampMode = StampMode::FirstPage;
  const int32_t w = file.GetInt(kKeyWidth, rect_.width, kMinimumSize.width, kLargestSavedSize.width);
  const int32_t h = file.GetInt(kKeyHeight, rect_.height, kMinimumSize.height, kLargestSavedSize.height);
  rect_ = {0, 0, w, h};
}

// Read again first, so keys others wrote meanwhile (or this version does not
// know) stay.
void CMainWindow::SaveSettings() {
  if (settingsPath.empty()) return;
  CSettingsFile file(settingsPath);
  file.Load();
  if (!lastFolder_.empty()) file.Set(kKeyFolder, lastFolder_);
  file.Set(kKeyStamp, kStampNames[IndexForStampMode(formChoices_.stampMode)]);
  if (formChoices_.stampMode == StampMode::ListedPages && !formChoices_.pages.empty())
    file.Set(kKeyStampPages, formChoices_.pages);
  else
    file.Remove(kKeyStampPages);
  if (formChoices_.tsaUrl.empty() || UrlHasUserInfo(formChoices_.tsaUrl))
    file.Remove(kKeyTimeStampServer);
  else
    file.Set(kKeyTimeStampServer, formChoices_.tsaUrl);
  file.Set(kKeyLevel, ToLowerAscii(SignatureLevelName(formChoices_.level)));
  if (view_ != nullptr) {
    const Lx::ZoomMode mode = view_->GetZoomMode();
    file.Set(kKeyZoom, mode == Lx::ZoomMode::FitWidth  ? std::string("ancho")
                       : mode == Lx::ZoomMode::FitPage ? std::string("pagina")
                                                       : Decimal(view_->ZoomPercent()));
  }
  file.SetInt(kKeyWidth, rect_.width);
  file.SetInt(kKeyHeight, rect_.height);
  std::string error;
  file.Save(error);
}

void CMainWindow::UpdatePageControls() {
  if (pageBox_ == nullptr) return;
  // Pages count from 0 inside and from 1 on screen: index 0 of 12 shows as "1 / 12".
  pageBox_->SetText(pageCount_ >= 1 ? Decimal(currentPage_ + 1) + " / " + Decimal(pageCount_) : "0 / 0");
  const bool back = currentPage_ > 0;
  // With 5 pages, index 3 can still go forward and index 4 cannot. A single page disables all four
  // buttons.
  const bool forward = pageCount_ > 0 && currentPage_ < pageCount_ - 1;
  firstButton_->SetEnabled(back);
  previousButton_->SetEnabled(back);
  nextButton_->SetEnabled(forward);
  lastButton_->SetEnabled(forward);
}
