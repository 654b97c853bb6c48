// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dlg_firmar.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "app/texts.h"
#include "base/wipe.h"
#include "certs/texts.h"
#include "crypto/cert_validity.h"
#include "crypto/x509.h"
#include "lx/button.h"
#include "lx/combo_box.h"
#include "lx/edit.h"
#include "lx/file_dialog.h"
#include "lx/label.h"
#include "lx/list_view.h"
#include "lx/style.h"
#include "lx/utf8.h"
#include "net/http_client.h"
#include "pdf/sign/page_list.h"

namespace {

// The field rows under the list, top to bottom. A new field takes a row
// here: the rows below it, the buttons and the dialog's height follow.
enum class Row : int32_t { Stamp, Reason, Place, Pkcs12, Password, TimeStamp, Count };
constexpr int32_t kFirstRowTop = 358;
constexpr int32_t kRowPitch = 36;
constexpr int32_t RowTop(Row row) { return kFirstRowTop + static_cast<int32_t>(row) * kRowPitch; }
constexpr int32_t kButtonsTop = RowTop(Row::Count) + 8;
// "Firmar de todos modos" needs more room than "Firmar": it grows leftwards.
constexpr Lx::Rect kSignAnywayRect{370, kButtonsTop, 172, 34};
constexpr Lx::Rect kDialogRect{0, 0, 660, kButtonsTop + 34 + 16};
// The stamp's preview, right of the list: an A4 page fits its box upright.
constexpr int32_t kPreviewColumn = 160;
constexpr Lx::Rect kPreviewBox{660, 40, 144, 204};
// Beside "Actualizar lista": three lines of 11-pixel text, wrapped; a longer
// message (a document warning, the PKCS#12 reason and the card's line
// together) scrolls in it rather than being cut.
constexpr Lx::Rect kMessageArea{144, 302, 500, 48};
constexpr Lx::Color kWhite{255, 255, 255, 255};
constexpr int32_t kButtonFontSize = 12;

// A pasted URL often brings spaces or a line end around it.
std::string TrimmedUrl(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  // The length counts from the first kept character to the last: for " abc\n" first is 1, the last
  // is 3, and 3 - 1 + 1 = 3 characters remain. Blank text has already returned, so neither search
  // can fail here.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Issuer names longer than this many characters are cut to one less and end
// with a period (the card shortens further when needed).
constexpr int32_t kIssuerMaxChars = 44;

constexpr const char* kStatusSeparator = "  |  ";
// Where discovery's status gives the PKCS#12 file's outcome.
const std::string kPkcs12StatusPart = certs_text::Pkcs12Status("");
constexpr const char* kNoCertificates = app_text::kNoCertificates;
constexpr const char* kChooseCertificate = app_text::kChooseCertificate;

// Ties a combo item to its mode. The array order is the item order, so a position in the table is
// also the combo's index, and both lookups below depend on that. The array size must match the
// entries: a shorter list would leave a null item, from which CreateStampControls() would build a
// string.
struct StampChoice {
  const char* item;
  StampMode mode;
};
constexpr std::array<StampChoice, 5> kStampChoices{{
    {app_text::kStampFirstPage, StampMode::FirstPage},
    {app_text::kStampAllPages, StampMode::AllPages},
    {app_text::kStampLastPage, StampMode::LastPage},
    {app_text::kStampListedPages, StampMode::ListedPages},
    {app_text::kStampInvisible, StampMode::Invisible},
}};

struct LevelChoice {
  const char* item;
  SignatureLevel level;
};
constexpr std::array<LevelChoice, 3> kLevelChoices{{
    {app_text::kLevelBt, SignatureLevel::BT},
    {app_text::kLevelBlt, SignatureLevel::BLT},
    {app_text::kLevelBlta, SignatureLevel::BLTA},
}};

// The same scheme as StampChoice, for the position combo: the table index is the combo index in
// both directions.
struct CornerChoice {
  const char* item;
  StampCorner corner;
};
constexpr std::array<CornerChoice, 5> kCornerChoices{{
    {app_text::kCornerLowerLeft, StampCorner::LowerLeft},
    {app_text::kCornerLowerRight, StampCorner::LowerRight},
    {app_text::kCornerUpperLeft, StampCorner::UpperLeft},
    {app_text::kCornerUpperRight, StampCorner::UpperRight},
    {app_text::kCornerDrawn, StampCorner::Custom},
}};

// Falls back from the subject's name to its full distinguished name, then to a fixed text, so a
// certificate with neither still gets a title.
std::string CardTitle(const CertInfo& cert) {
  if (!cert.subjectName.empty()) return cert.subjectName;
  if (!cert.subjectDn.empty()) return cert.subjectDn;
  return app_text::kUntitledCertificate;
}

std::string CardIssuer(const CertInfo& cert) {
  const std::string& issuer = cert.issuerName.empty() ? cert.issuerDn : cert.issuerName;
  // The limit counts characters rather than bytes, so accented letters do not shorten a name
  // early. A 50-character issuer becomes its first 43 characters plus the period, 44 in all.
  if (Lx::Utf8Length(issuer) <= kIssuerMaxChars) return issuer;
  return Lx::Utf8Prefix(issuer, kIssuerMaxChars - 1) + ".";
}

// A certificate outside its validity period is listed greyed, its validity
// line saying why: it cannot give a signature any validator accepts.
Lx::ListRow CardRow(const CertRecord& record, int64_t now) {
  Lx::ListRow row;
  row.text = CardTitle(record.cert);
  std::string expiry = FormatExpiry(record.cert);
  if (!ValidityProblem(record.cert, now).empty()) {
    row.dimmed = true;
    expiry = now > record.cert.notAfter ? app_text::ExpiredOn(DayText(record.cert.notAfter))
                                        : app_text::ValidFrom(DayText(record.cert.notBefore));
  }
  row.subItems = {OriginText(record), CardIssuer(record.cert), expiry.empty() ? "-" : expiry};
  return row;
}

// A sentence of the engine, starting with a capital as the dialog's own do.
std::string AsSentence(std::string text) {
  // Only ASCII a to z is changed. The first byte of an accented UTF-8 letter lies outside that
  // range and stays as it is, so the text remains valid.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace

int32_t IndexForStampMode(StampMode mode) {
  for (size_t i = 0; i < kStampChoices.size(); ++i) {
    if (kStampChoices[i].mode == mode) return static_cast<int32_t>(i);
  }
  // Index 0 is the first-page item, the same choice StampModeForIndex() makes for an index outside
  // the table.
  return 0;
}

int32_t IndexForStampCorner(StampCorner corner) {
  for (size_t i = 0; i < kCornerChoices.size(); ++i) {
    if (kCornerChoices[i].corner == corner) return static_cast<int32_t>(i);
  }
  return 0;
}

StampCorner StampCornerForIndex(int32_t index) {
  // The negative test has to come before the cast to size_t, where -1 would turn into a huge
  // index.
  if (index < 0 || index >= static_cast<int32_t>(kCornerChoices.size())) return StampCorner::LowerLeft;
  return kCornerChoices[static_cast<size_t>(index)].corner;
}

StampMode StampModeForIndex(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(kStampChoices.size())) return StampMode::FirstPage;
  return kStampChoices[static_cast<size_t>(index)].mode;
}

// Palette and settings are copied, so the caller's objects need not outlive the dialog. No control
// exists until OnCreate() runs; values set between the two are kept in members and picked up when
// the controls are built.
CDlgFirmar::CDlgFirmar(Lx::CWindow* owner, const Palette& palette, const SignerSettings& settings,
                       DiscoverFunction discover)
    : Lx::CDialog(owner), palette_(palette), settings_(settings), discover_(std::move(discover)) {
  SetTitle(app_text::kCertificateDialogTitle);
  SetRect(kDialogRect);
  SetBackgroundColor(palette_[kPalWindowBackground]);
}

CDlgFirmar::~CDlgFirmar() { WipeSignerSecrets(settings_); }

void CDlgFirmar::SetStampPreview(PreviewFunction preview) {
  previewStamp_ = std::move(preview);
  Lx::Rect r = kDialogRect;
  if (previewStamp_) r.width += kPreviewColumn;
  SetRect(r);
}

void CDlgFirmar::UpdatePreview() {
  if (!previewStamp_ || preview_ == nullptr) return;
  const CertRecord none;
  const CertRecord& record = hasSelection_ ? selected_ : certificates_.empty() ? none : certificates_.front();
  preview_->SetPreview(previewStamp_(record, Placement(), Choices()));
}

// ---- building ---------------------------------------------------------------

bool CDlgFirmar::OnCreate() {
  SetResizable(false);
  CreateListControls();
  CreateStampControls();
  CreateTextControls();
  CreatePkcs12Controls();
  CreateButtons();
  if (previewStamp_) {
    CreateTextLabel(app_text::kPreviewLabel, {kPreviewBox.x, 16, kPreviewBox.width, 16}, kPalDialogSecondary,
                    12);
    preview_ = AddControl(std::make_unique<CStampPreview>());
    preview_->SetRect(kPreviewBox);
  }
  Refresh(false);
  if (!certificates_.empty()) {
    list_->SetSelection(0);
    SetFocus(list_);
  }
  // A list remembered from a longer document is said at once, not at Firmar.
  if (const std::string problem = PageProblem(); !problem.empty()) {
    pageProblemShown_ = true;
    ShowMessage(problem + "\n" + status_->Text(), true);
  }
  UpdatePreview();
  return true;
}

std::string CDlgFirmar::PageProblem() const {
  if (stampMode_ != StampMode::ListedPages || pageCount_ == 0) return {};
  return PageListProblem(pageList_, pageCount_);
}

std::string CDlgFirmar::ButtonStyle(size_t face, Lx::Color text, size_t border, bool bold) const {
  const Lx::Color& f = palette_[face];
  const Lx::Color& b = palette_[border];
  return Lx::MakeButtonStyle(f.r, f.g, f.b, text.r, text.g, text.b, b.r, b.g, b.b, bold, kButtonFontSize);
}

// `entry` is the palette index of the text colour.
Lx::CLabel* CDlgFirmar::CreateTextLabel(const std::string& text, const Lx::Rect& r, size_t entry,
                                        int32_t size) {
  Lx::CLabel* label = CreateLabel(text, r);
  label->SetTextColor(palette_[entry]);
  label->SetFontSize(size);
  return label;
}

void CDlgFirmar::CreateListControls() {
  CreateTextLabel(app_text::kChooseCertificatePrompt, {16, 16, 628, 16}, kPalDialogSecondary, 12);
  list_ = CreateListView({16, 40, 628, 255});
  list_->SetViewMode(Lx::ListViewMode::Cards);
  list_->SetColumns({app_text::kColumnCertificate, app_text::kColumnOrigin, app_text::kColumnIssuer,
                     app_text::kColumnExpiry});
  list_->SetUntitledCardText(app_text::kUntitledCard);
  list_->SetBackgroundColor(kWhite);
  list_->OnSelectionChanged(this, &CDlgFirmar::OnSelection);

  refresh_ = CreateButton(app_text::kRefreshButton, {16, 306, 120, 26});
  refresh_->SetStyle(ButtonStyle(kPalButtonFace, palette_[kPalButtonText], kPalButtonFace, false));
  refresh_->SetHoverStyle(ButtonStyle(kPalButtonHover, palette_[kPalButtonText], kPalButtonHover, false));
  refresh_->OnClick(this, &CDlgFirmar::OnRefresh);
  status_ = CreateTextLabel("", kMessageArea, kPalDialogSecondary, 11);
  status_->wrap = true;
  status_->scrolls = true;
  status_->role = Lx::AccessibleRole::StatusBar;
}

void CDlgFirmar::CreateStampControls() {
  const int32_t y = RowTop(Row::Stamp);
  CreateTextLabel(app_text::kStampLabel, {16, y + 2, 85, 24}, kPalDialogLabel, 12);
  std::vector<std::string> items;
  for (const StampChoice& c : kStampChoices) items.emplace_back(c.item);
  stampCombo_ = CreateComboBox(items, {105, y, 230, 28});
  pagesLabel_ = CreateTextLabel(app_text::kPagesLabel, {350, y + 4, 55, 20}, kPalDialogSecondary, 12);
  pageEdit_ = CreateEdit(choices_.pages, {410, y, 234, 28});
  pageEdit_->placeholder = app_text::kPagesPlaceholder;
  pageEdit_->SetEnabled(false);
  pageEdit_->OnEnter(this, &CDlgFirmar::OnPageListEnter);
  stampCombo_->SetSelection(IndexForStampMode(choices_.stampMode));
  stampCombo_->OnSelectionChanged(this, &CDlgFirmar::OnStamp);
  OnStamp(stampCombo_->Selected());
}

void CDlgFirmar::CreateTextControls() {
  CreateTextLabel(app_text::kReasonLabel, {16, RowTop(Row::Reason) + 4, 120, 20}, kPalDialogLabel, 12);
  reasonEdit_ = CreateEdit(choices_.reason, {140, RowTop(Row::Reason), 504, 28});
  reasonEdit_->placeholder = app_text::kReasonPlaceholder;
  CreateTextLabel(app_text::kPlaceLabel, {16, RowTop(Row::Place) + 4, 120, 20}, kPalDialogLabel, 12);
  placeEdit_ = CreateEdit(choices_.place, {140, RowTop(Row::Place), 250, 28});
  placeEdit_->placeholder = app_text::kPlacePlaceholder;
  CreateTextLabel(app_text::kTimeStampLabel, {16, RowTop(Row::TimeStamp) + 4, 120, 20}, kPalDialogLabel, 12);
  tsaEdit_ = CreateEdit(choices_.tsaUrl, {140, RowTop(Row::TimeStamp), 330, 28});
  tsaEdit_->placeholder = app_text::kTimeStampPlaceholder;
  CreateTextLabel(app_text::kLevelLabel, {478, RowTop(Row::TimeStamp) + 4, 48, 20}, kPalDialogLabel, 12);
  std::vector<std::string> levels;
  size_t chosenLevel = 0;
  for (size_t i = 0; i < kLevelChoices.size(); ++i) {
    levels.emplace_back(kLevelChoices[i].item);
    if (kLevelChoices[i].level == choices_.level) chosenLevel = i;
  }
  levelCombo_ = CreateComboBox(levels, {530, RowTop(Row::TimeStamp), 114, 28});
  levelCombo_->SetSelection(static_cast<int32_t>(chosenLevel));
  levelCombo_->SetAccessibleDescription(app_text::kLevelDescription);
  CreateTextLabel(app_text::kPositionLabel, {400, RowTop(Row::Place) + 4, 66, 20}, kPalDialogLabel, 12);
  std::vector<std::string> corners;
  for (const CornerChoice& c : kCornerChoices) corners.emplace_back(c.item);
  positionCombo_ = CreateComboBox(corners, {470, RowTop(Row::Place), 174, 28});
  positionCombo_->SetSelection(IndexForStampCorner(corner_));
  positionCombo_->OnSelectionChanged(this, &CDlgFirmar::OnPosition);
  positionCombo_->SetEnabled(stampMode_ != StampMode::Invisible);
}

void CDlgFirmar::CreatePkcs12Controls() {
  const int32_t y = RowTop(Row::Pkcs12);
  CreateTextLabel(app_text::kPkcs12Label, {16, y + 4, 156, 20}, kPalDialogLabel, 12);
  p12Edit_ = CreateEdit(settings_.p12Path, {176, y, 362, 28});
  p12Edit_->placeholder = app_text::kPkcs12Placeholder;
  p12Edit_->OnEnter(this, &CDlgFirmar::OnPkcs12Enter);
  browse_ = CreateButton(app_text::kBrowseButton, {544, y, 100, 28});
  browse_->SetStyle(ButtonStyle(kPalButtonFace, palette_[kPalButtonText], kPalButtonFace, false));
  browse_->SetHoverStyle(ButtonStyle(kPalButtonHover, palette_[kPalButtonText], kPalButtonHover, false));
  browse_->OnClick(this, &CDlgFirmar::OnBrowse);

  const int32_t py = RowTop(Row::Password);
  CreateTextLabel(app_text::kPasswordLabel, {16, py + 4, 120, 20}, kPalDialogLabel, 12);
  passwordEdit_ = CreateEdit("", {140, py, 240, 28});
  passwordEdit_->password = true;
  passwordEdit_->placeholder = app_text::kPasswordPlaceholder;
  passwordEdit_->OnEnter(this, &CDlgFirmar::OnPkcs12Enter);
  passwordEdit_->OnChange([this](const std::string&) { passwordTyped_ = true; });
}

void CDlgFirmar::CreateButtons() {
  saveAs_ = CreateButton(app_text::kSaveAsButton, {16, kButtonsTop, 130, 34});
  saveAs_->SetStyle(ButtonStyle(kPalButtonFace, palette_[kPalButtonText], kPalButtonFace, false));
  saveAs_->SetHoverStyle(ButtonStyle(kPalButtonHover, palette_[kPalButtonText], kPalButtonHover, false));
  saveAs_->OnClick(this, &CDlgFirmar::OnSaveAs);

  sign_ = CreateButton(app_text::kSignButton, {440, kButtonsTop, 102, 34});
  sign_->SetStyle(ButtonStyle(kPalButtonFace, palette_[kPalButtonText], kPalButtonFace, true));
  sign_->SetHoverStyle(ButtonStyle(kPalButtonHover, palette_[kPalButtonText], kPalButtonHover, false));
  sign_->SetEnabled(false);
  sign_->OnClick(this, &CDlgFirmar::OnAccept);
  sign_->SetAccessibleDescription(app_text::kDefaultSignKeys);
  SetDefaultButton(sign_);  // Enter in a field accepts the dialog

  cancel_ = CreateButton(app_text::kCancelButton, {550, kButtonsTop, 94, 34});
  const std::string cancelStyle = ButtonStyle(kPalCancelFace, kWhite, kPalCancelFace, false);
  cancel_->SetStyle(cancelStyle);
  cancel_->SetHoverStyle(cancelStyle);
  cancel_->OnClick(this, &CDlgFirmar::OnCancel);
}

// ---- discovery and the list ---------------------------------------------------

void CDlgFirmar::Refresh(bool fromUser, bool fileNamed) {
  certificates_ = discover_ ? discover_(settings_, discoveryStatus_) : std::vector<CertRecord>{};
  FillList();
  std::string text = documentWarning.empty() ? "" : documentWarning + "\n";
  // The file the user just named is what they look for: its outcome (a
  // wrong password, a missing file) leads, on a line of its own.
  const std::string pkcs12 = Pkcs12Outcome();
  const size_t at = discoveryStatus_.find(kPkcs12StatusPart);
  if (!pkcs12.empty())
    text += pkcs12 + "\n" + discoveryStatus_.substr(0, at);
  else
    text += discoveryStatus_;
  text += kStatusSeparator;
  if (certificates_.empty())
    text += kNoCertificates;
  else
    text += app_text::CertificateCount(std::to_string(certificates_.size()));
  status_->SetText(text);
  // A file the user named that gave no certificate (a wrong password) is the
  // thing to mend: in the error colour.
  const bool fileFailed =
      !pkcs12.empty() && std::none_of(certificates_.begin(), certificates_.end(),
                                      [](const CertRecord& r) { return r.origin == CertOrigin::Pkcs12; });
  status_->SetTextColor(palette_[fileFailed ? kPalErrorOnLight : kPalDialogSecondary]);
  statusText_ = text;
  statusProblem_ = fileFailed;
  pageProblemShown_ = false;
  if (!pkcs12.empty()) Announce(pkcs12);
  hasSelection_ = false;
  sign_->SetEnabled(false);
  Invalidate();
  if (!fromUser || certificates_.empty()) return;
  // The file the user just named is what they mean to sign with, wherever the
  // list's order puts its certificate (a card's come first): it is selected
  // and scrolled into view, so the next Enter does not sign with the card.
  int32_t chosen = 0;
  for (size_t i = 0; fileNamed && i < certificates_.size(); ++i) {
    if (certificates_[i].origin == CertOrigin::Pkcs12) {
      chosen = static_cast<int32_t>(i);
      break;
    }
  }
  list_->SetSelection(chosen);
}

void CDlgFirmar::LoadPkcs12() {
  CopyPkcs12Fields();
  Refresh(true, true);
}

std::string CDlgFirmar::Pkcs12Outcome() const {
  const size_t at = discoveryStatus_.find(kPkcs12StatusPart);
  if (at == std::string::npos) return {};
  return app_text::Pkcs12Outcome(std::string_view(discoveryStatus_).substr(at + kPkcs12StatusPart.size()));
}

void CDlgFirmar::FillList() {
  list_->Clear();
  // Read once, so that all rows are judged against the same moment.
  const int64_t now = std::time(nullptr);
  for (const CertRecord& record : certificates_) list_->AddRow(CardRow(record, now));
}

void CDlgFirmar::OnRefresh() {
  // Must come first: discovery reads the path and password from settings_, not from the fields.
  CopyPkcs12Fields();
  Refresh(true);
}

void CDlgFirmar::OnSelection(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(certificates_.size())) {
    hasSelection_ = false;
    sign_->SetEnabled(false);
    return;
  }
  selected_ = certificates_[static_cast<size_t>(index)];
  hasSelection_ = true;
  settings_.reader = selected_.origin == CertOrigin::Dnie ? selected_.readerName : std::string();
  sign_->SetEnabled(true);
  UpdatePreview();  // the stamp is as wide as the signer's name
  Invalidate();
}

// ---- stamp placement -----------------------------------------------------------

void CDlgFirmar::OnStamp(int32_t index) {
  stampMode_ = StampModeForIndex(index);
  const bool listed = stampMode_ == StampMode::ListedPages;
  pageEdit_->SetEnabled(listed);
  if (listed) SetFocus(pageEdit_);
  pagesLabel_->SetTextColor(palette_[listed ? kPalDialogLabel : kPalDialogSecondary]);
  // An invisible signature has no stamp to place.
  if (positionCombo_ != nullptr) positionCombo_->SetEnabled(stampMode_ != StampMode::Invisible);
  UpdatePageList();
  UpdatePreview();
  Invalidate();
}

void CDlgFirmar::OnPosition(int32_t index) {
  corner_ = StampCornerForIndex(index);
  UpdatePreview();
}

// The typed text is passed on unchecked; the stamp code interprets it.
void CDlgFirmar::UpdatePageList() {
  if (stampMode_ == StampMode::ListedPages && pageEdit_)
    pageList_ = pageEdit_->Text();
  else
    pageList_.clear();
}

// Enter checks the list at once: a page the document lacks is said before
// Firmar is pressed.
void CDlgFirmar::OnPageListEnter(const std::string&) {
  UpdatePageList();
  UpdatePreview();
  if (const std::string problem = PageProblem(); !problem.empty()) {
    pageProblemShown_ = true;
    ShowMessage(problem, true);
  } else if (pageProblemShown_) {
    pageProblemShown_ = false;
    ShowMessage(statusText_, statusProblem_);
  }
}

// ---- PKCS#12 file --------------------------------------------------------------

void CDlgFirmar::CopyPkcs12Fields() {
  const std::string path = p12Edit_->Text();
  // The comparison needs the old p12Path, so the path is stored last. With an untouched password
  // field, the same path keeps the remembered password, while a different path replaces it with
  // the field's text, even an empty one.
  if (passwordTyped_ || path != settings_.p12Path) {
    // Clears the old password before the assignment, which could otherwise release its buffer with
    // the characters still in it.
    Wipe(settings_.p12Password);
    settings_.p12Password = passwordEdit_->Text();
  }
  settings_.p12Path = path;
}

void CDlgFirmar::OnPkcs12Enter(const std::string&) { LoadPkcs12(); }

void CDlgFirmar::OnBrowse() {
  Lx::FileDialogRequest request;
  request.title = app_text::kChoosePkcs12Title;
  // The folder of the file named last, else the home folder: the desktop's
  // own start ("Recientes") is empty for a file used once.
  request.initialPath = p12Edit_->Text();
  if (request.initialPath.empty()) {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') request.initialPath = std::string(home) + "/";
  }
  request.filter = "*.pfx;*.p12";
  if (Lx::ShowOpenFileDialog(request) != Lx::kFileChosen) return;
  p12Edit_->SetText(request.resultPath);
  LoadPkcs12();
}

// ---- the signed copy's place -------------------------------------------------------

// The desktop's save chooser; it asks itself before an existing file is
// replaced.
void CDlgFirmar::OnSaveAs() {
  Lx::FileDialogRequest request;
  request.title = app_text::kSaveCopyTitle;
  request.initialPath = outputPath_.empty() ? proposedOutput_ : outputPath_;
  request.filter = "*.pdf";
  if (Lx::ShowSaveFileDialog(request) != Lx::kFileChosen) {
    if (!request.error.empty()) ShowMessage(request.error, true);
    return;
  }
  outputPath_ = request.resultPath;
  ShowMessage(app_text::WillSaveIn(outputPath_));
}

void CDlgFirmar::ShowMessage(const std::string& text, bool problem) {
  if (status_ == nullptr) return;
  status_->SetText(text);
  status_->SetTextColor(palette_[problem ? kPalErrorOnLight : kPalDialogSecondary]);
  Invalidate();
  Announce(text);
}

SignFormChoices CDlgFirmar::Choices() const {
  SignFormChoices out = choices_;
  out.stampMode = stampMode_;
  if (pageEdit_ != nullptr) out.pages = pageEdit_->Text();
  out.corner = corner_;
  if (reasonEdit_ != nullptr) out.reason = reasonEdit_->Text();
  if (placeEdit_ != nullptr) out.place = placeEdit_->Text();
  if (tsaEdit_ != nullptr) out.tsaUrl = TrimmedUrl(tsaEdit_->Text());
  if (levelCombo_ != nullptr && levelCombo_->Selected() >= 0 &&
      static_cast<size_t>(levelCombo_->Selected()) < kLevelChoices.size())
    out.level = kLevelChoices[static_cast<size_t>(levelCombo_->Selected())].level;
  return out;
}

// ---- ending ----------------------------------------------------------------------

void CDlgFirmar::OnKeyDown(Lx::Key key, uint32_t) {
  if (key == Lx::Key::Enter && DefaultButton() == cancel_)
    OnCancel();
  else if (key == Lx::Key::Enter)
    OnAccept();
  else if (key == Lx::Key::Escape)
    OnCancel();
}

void CDlgFirmar::OnAccept() {
  CopyPkcs12Fields();
  if (!hasSelection_) {
    // Without a certificate to choose, the file's reason stays in view.
    const std::string pkcs12 = Pkcs12Outcome();
    ShowMessage(pkcs12.empty() ? kChooseCertificate : pkcs12 + "\n" + kChooseCertificate, !pkcs12.empty());
    return;
  }
  if (!documentQuestion.empty() && !questionAsked_) {
    // Signing over a broken signature is the choice to make on purpose:
    // Cancelar becomes the default (Enter) and takes the focus.
    questionAsked_ = true;
    ShowMessage(documentQuestion, true);
    sign_->SetText(app_text::kSignAnywayButton);
    sign_->SetRect(kSignAnywayRect);
    sign_->SetAccessibleDescription(app_text::kSignAnywayKeys);
    cancel_->SetAccessibleDescription(app_text::kCancelSigningKeys);
    SetDefaultButton(cancel_);
    SetFocus(cancel_);
    return;
  }
  UpdatePageList();
  // Mistakes the user can mend keep the dialog open, before any PIN is asked.
  if (const std::string expired = ValidityProblem(selected_.cert, std::time(nullptr)); !expired.empty()) {
    ShowMessage(AsSentence(expired), true);
    return;
  }
  if (tsaEdit_ != nullptr && UrlHasUserInfo(TrimmedUrl(tsaEdit_->Text()))) {
    ShowMessage(app_text::kTimeStampUserInUrl, true);
    return;
  }
  if (const std::string problem = PageProblem(); !problem.empty()) {
    pageProblemShown_ = true;
    ShowMessage(problem, true);
    return;
  }
  EndDialog(Lx::kDialogAccepted);
}

void CDlgFirmar::OnCancel() { EndDialog(Lx::kDialogCancelled); }
