#include "app/main_window.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/files.h"
#include "lx/button.h"
#include "lx/edit.h"
#include "lx/file_dialog.h"
#include "lx/label.h"
#include "lx/style.h"
#include "pdf/view/pdf_view.h"

namespace {

constexpr Lx::Color kWhite{255, 255, 255, 255};
constexpr Lx::Color kViewBackground{226, 230, 238, 255};
constexpr Lx::Size kMinimumSize{720, 520};
constexpr int32_t kButtonFontSize = 12;
constexpr int32_t kStatusFontSize = 11;
constexpr const char* kSampleName = "Sellora.pdf";
constexpr const char* kNoDocumentHint = "Pulsa 'Abrir PDF' para cargar un documento.";

// Right-anchored page controls: x offsets from the window's width.
constexpr int32_t kFirstButtonFromRight = 308;
constexpr int32_t kPreviousButtonFromRight = 260;
constexpr int32_t kPageBoxFromRight = 206;
constexpr int32_t kNextButtonFromRight = 106;
constexpr int32_t kLastButtonFromRight = 58;
constexpr int32_t kCreditFromRight = 220;

// The integer a "%d" conversion would read at the start of `text` (leading
// white space and a sign allowed), saturated instead of overflowing.
std::optional<int64_t> LeadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !IsAsciiDigit(text[i])) return std::nullopt;
  constexpr int64_t kSaturation = int64_t{1} << 40;
  int64_t value = 0;
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
    value = std::min(kSaturation, value * 10 + (text[i] - '0'));
  }
  return negative ? -value : value;
}

// The page view's rectangle in a window of the given size.
Lx::Rect ViewRect(int32_t windowWidth, int32_t windowHeight) {
  return {14, 100, windowWidth - 28, windowHeight - 136};
}

std::string ButtonStyle(Lx::Color face, Lx::Color text, bool bold) {
  return Lx::MakeButtonStyle(face.r, face.g, face.b, text.r, text.g, text.b, face.r, face.g, face.b, bold,
                             kButtonFontSize);
}

}  // namespace

const Palette& DefaultPalette() {
  static const Palette palette = {{
      {245, 247, 251, 255}, {255, 255, 255, 255}, {13, 43, 94, 255},    {223, 228, 236, 255},
      {16, 32, 58, 255},    {205, 216, 236, 255}, {255, 255, 255, 255}, {16, 24, 40, 255},
      {90, 104, 126, 255},  {120, 132, 152, 255}, {200, 210, 224, 255}, {32, 140, 82, 255},
      {198, 52, 52, 255},   {16, 32, 58, 255},    {255, 255, 255, 255}, {30, 62, 116, 255},
      {190, 46, 46, 255},   {36, 48, 70, 255},    {198, 210, 230, 255},
  }};
  return palette;
}

CMainWindow::CMainWindow() : palette_(DefaultPalette()) {
  title_ = "Sellora 2026";
  rect_ = {0, 0, 900, 680};
  background_ = palette_[kPalWindowBackground];
}

CMainWindow::~CMainWindow() { WipeSignerSecrets(settings_); }

Lx::CButton* CMainWindow::CreateStyledButton(const std::string& caption, const Lx::Rect& r, bool bold) {
  Lx::CButton* button = CreateButton(caption, r);
  button->SetStyle(ButtonStyle(palette_[kPalButtonFace], palette_[kPalButtonText], bold));
  button->SetHoverStyle(ButtonStyle(palette_[kPalButtonHover], palette_[kPalButtonText], false));
  return button;
}

void CMainWindow::CreateToolbar() {
  openButton_ = CreateStyledButton("Abrir PDF", {14, 53, 104, 30}, false);
  openButton_->OnClick(this, &CMainWindow::OnOpen);
  signButton_ = CreateStyledButton("Firmar", {126, 53, 96, 30}, true);
  signButton_->OnClick(this, &CMainWindow::OnFirmar);
}

void CMainWindow::CreatePageControls() {
  const int32_t w = rect_.width;
  firstButton_ = CreateStyledButton("<<", {w - kFirstButtonFromRight, 53, 44, 30}, false);
  firstButton_->OnClick(this, &CMainWindow::OnFirstPage);
  previousButton_ = CreateStyledButton("<", {w - kPreviousButtonFromRight, 53, 44, 30}, false);
  previousButton_->OnClick(this, &CMainWindow::OnPreviousPage);
  pageBox_ = CreateEdit("0 / 0", {w - kPageBoxFromRight, 54, 90, 28});
  pageBox_->OnEnter(this, &CMainWindow::OnPageBoxEnter);
  nextButton_ = CreateStyledButton(">", {w - kNextButtonFromRight, 53, 44, 30}, false);
  nextButton_->OnClick(this, &CMainWindow::OnNextPage);
  lastButton_ = CreateStyledButton(">>", {w - kLastButtonFromRight, 53, 44, 30}, false);
  lastButton_->OnClick(this, &CMainWindow::OnLastPage);
  for (Lx::CButton* button : {firstButton_, previousButton_, nextButton_, lastButton_}) button->SetEnabled(false);
}

bool CMainWindow::OnCreate() {
  SetResizable(true);
  SetMinSize(kMinimumSize);
  const int32_t w = rect_.width, h = rect_.height;
  CreateToolbar();
  CreatePageControls();
  view_ = CreatePdfView(ViewRect(w, h));
  view_->background = kViewBackground;
  view_->OnPageChanged(this, &CMainWindow::OnPageChanged);
  status_ = CreateLabel("", {14, h - 22, w - 230, 14});
  status_->SetFontSize(kStatusFontSize);
  status_->SetTextColor(kWhite);
  credit_ = CreateLabel("Creado por Kestrune  :", {w - kCreditFromRight, h - 22, 206, 14});
  credit_->SetFontSize(kStatusFontSize);
  credit_->bold = true;
  credit_->SetTextColor(palette_[kPalCreditText]);
  credit_->align = Lx::Align::Right;
  SetFocus(view_);
  OnSize({w, h});
  OpenStartupDocument();
  return true;
}

// The command-line document, else "Sellora.pdf" beside the program, else in
// the current directory; empty when there is none.
std::string CMainWindow::StartupDocumentPath() const {
  if (!initialDocumentPath.empty()) return initialDocumentPath;
  const std::string besideProgram = ExecutableDirectory() + "/" + kSampleName;
  if (FileExists(besideProgram)) return besideProgram;
  if (FileExists(kSampleName)) return kSampleName;
  return {};
}

void CMainWindow::PreloadStartupDocument() {
  const std::string path = StartupDocumentPath();
  if (path.empty() || startupLoad_.valid() || toolkitStartedSet_) return;
  startupLoadPath_ = path;
  const int32_t width = Lx::CPdfView::RenderWidthFor(ViewRect(rect_.width, rect_.height));
  startupLoad_ = OpenPopplerDocumentAsync(path, 0, width, toolkitStarted_.get_future().share());
}

void CMainWindow::ToolkitStarted() {
  if (toolkitStartedSet_) return;
  toolkitStartedSet_ = true;
  toolkitStarted_.set_value();
}

// The start-up document, else a hint.
void CMainWindow::OpenStartupDocument() {
  const std::string path = StartupDocumentPath();
  if (path.empty()) {
    SetStatus(kNoDocumentHint, false);
    return;
  }
  if (startupLoad_.valid() && startupLoadPath_ == path && view_ != nullptr) {
    OpenedDocument opened = startupLoad_.get();
    ShowOpenResult(path, view_->OpenDocument(std::move(opened.document), path, opened.error));
  } else {
    LoadDocument(path);
  }
  view_->GoToPage(0);
}

void CMainWindow::Paint(Lx::CCanvas& canvas) {
  const int32_t w = rect_.width, h = rect_.height;
  canvas.FillRect({0, 0, w, 46}, palette_[kPalHeaderBand]);
  canvas.DrawText("Sellora", {18, 2}, palette_[kPalProductName], "system", 24, true, false);
  canvas.DrawText("Software de firma digital (PAdES / CMS)", {19, 30}, palette_[kPalSubtitle], "system", 11, false,
                  false);
  canvas.DrawLine({0, 45}, {w, 45}, palette_[kPalHeaderLine], 1);
  canvas.FillRect({0, 46, w, 44}, palette_[kPalToolbarBand]);
  canvas.FillRect({0, h - 28, w, 28}, palette_[kPalStatusBand]);
}

void CMainWindow::OnSize(const Lx::Size& size) {
  const int32_t w = size.width, h = size.height;
  if (firstButton_ == nullptr) return;
  firstButton_->SetRect({w - kFirstButtonFromRight, 53, 44, 30});
  previousButton_->SetRect({w - kPreviousButtonFromRight, 53, 44, 30});
  pageBox_->SetRect({w - kPageBoxFromRight, 54, 90, 28});
  nextButton_->SetRect({w - kNextButtonFromRight, 53, 44, 30});
  lastButton_->SetRect({w - kLastButtonFromRight, 53, 44, 30});
  if (view_ != nullptr) view_->SetRect(ViewRect(w, h));
  if (status_ != nullptr) status_->SetRect({14, h - 22, w - 230, 14});
  if (credit_ != nullptr) credit_->SetRect({w - kCreditFromRight, h - 22, 206, 14});
  Invalidate();
}

void CMainWindow::LoadDocument(const std::string& path) {
  if (view_ == nullptr) return;
  ShowOpenResult(path, view_->OpenDocument(path));
}

void CMainWindow::ShowOpenResult(const std::string& path, bool opened) {
  if (opened) {
    documentPath_ = path;
    status_->SetText(path);
    status_->SetTextColor(kWhite);
    UpdatePageControls();
  } else {
    // The reason names the file; the shown document (if any) stays.
    SetStatus(view_->ErrorText(), true);
  }
  Invalidate();
}

void CMainWindow::SetStatus(const std::string& text, bool error) {
  if (status_ == nullptr) return;
  status_->SetTextColor(error ? palette_[kPalErrorText] : kWhite);
  status_->SetText(text);
  Invalidate();
}

void CMainWindow::OnOpen() {
  Lx::FileDialogRequest request;
  request.title = "Abrir documento PDF";
  request.filter = "*.pdf";
  request.initialPath = documentPath_;
  if (Lx::ShowOpenFileDialog(request) != Lx::kFileChosen) return;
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
  if (view_ != nullptr && pageCount_ >= 1 && number && *number > 0) {
    view_->GoToPage(static_cast<int32_t>(std::min<int64_t>(*number, pageCount_)) - 1);
  }
  UpdatePageControls();
}

void CMainWindow::OnPageChanged(int32_t current, int32_t count) {
  currentPage_ = current;
  pageCount_ = count;
  UpdatePageControls();
  Invalidate();
}

void CMainWindow::UpdatePageControls() {
  if (pageBox_ == nullptr) return;
  pageBox_->SetText(pageCount_ >= 1 ? Decimal(currentPage_ + 1) + " / " + Decimal(pageCount_) : "0 / 0");
  const bool back = currentPage_ > 0;
  const bool forward = pageCount_ > 0 && currentPage_ < pageCount_ - 1;
  firstButton_->SetEnabled(back);
  previousButton_->SetEnabled(back);
  nextButton_->SetEnabled(forward);
  lastButton_->SetEnabled(forward);
}
