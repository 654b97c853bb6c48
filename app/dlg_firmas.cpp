// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dlg_firmas.h"

#include "app/texts.h"
#include "lx/button.h"
#include "lx/list_view.h"
#include "lx/style.h"

namespace {

// Shows a report on a document's signatures as rows of text and lets the user ask for the signed
// version of one signature or a comparison with it. OnCreate builds the rows and, beside them, a
// map from row to signature; selecting a row goes through that map to Choose, which records the
// signature and sets the two action buttons to match. Those buttons only note the request in
// action_ and close the dialog.
constexpr Lx::Rect kDialogRect{0, 0, 940, 520};
constexpr int32_t kButtonFontSize = 12;

}  // namespace

CDlgFirmas::CDlgFirmas(Lx::CWindow* owner, const Palette& palette, const FileReport& report)
    : Lx::CDialog(owner), palette_(palette), report_(report) {
  SetTitle(app_text::kSignaturesTitle);
  SetRect(kDialogRect);
  SetBackgroundColor(palette_[kPalWindowBackground]);
}

std::vector<std::string> CDlgFirmas::Lines(const FileReport& report) {
  std::vector<std::string> lines;
  // Keeps blank lines inside a text but adds none for a final newline: "a\nb\n" gives two rows,
  // "a" and "b".
  auto split = [&lines](const std::string& text) {
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
  };
  for (const SignatureReport& signature : report.signatures) {
    split(SignatureText(signature));
    lines.emplace_back();
  }
  split(SummaryLine(report));
  return lines;
}

// Falls back to 0 when no signature qualifies, and to -1 when there are none, so Choose must test
// the result again.
int32_t CDlgFirmas::FirstWithLaterChanges(const FileReport& report) {
  for (size_t i = 0; i < report.signatures.size(); ++i) {
    const SignatureReport& s = report.signatures[i];
    if (s.byteRangeOk && !s.coversWholeFile) return static_cast<int32_t>(i);
  }
  return report.signatures.empty() ? -1 : 0;
}

bool CDlgFirmas::OnCreate() {
  SetResizable(false);
  const int32_t w = rect_.width, h = rect_.height;
  // At the initial height of 520 the list ends at 460, 12 above the buttons at 472.
  list_ = CreateListView({16, 16, w - 32, h - 76});
  list_->SetViewMode(Lx::ListViewMode::Plain);
  list_->SetFollowNewRows(false);
  list_->SetAlternateShading(false);
  // A long signer, reason or time-stamp line is read whole, not cut.
  list_->SetWrapLines(true);
  rowSignature_.clear();
  for (size_t i = 0; i < report_.signatures.size(); ++i) {
    FileReport one;
    one.signatures = {report_.signatures[i]};
    // The 1 taken off is the summary, which must fill exactly one line here or later rows map to
    // the wrong signature. A block of 5 lines gives 5 + 1 + 1 = 7, so 6 rows.
    const size_t rows = Lines(one).size() - 1;  // its block and the blank line after it
    rowSignature_.insert(rowSignature_.end(), rows, static_cast<int32_t>(i));
  }
  for (const std::string& line : Lines(report_)) list_->AddRow({line, "", {}, 0});
  list_->SetTopRow(0);
  list_->OnSelectionChanged(this, &CDlgFirmas::OnRowSelected);
  const Lx::Color& face = palette_[kPalButtonFace];
  const Lx::Color& text = palette_[kPalButtonText];
  const auto style = Lx::MakeButtonStyle(face.r, face.g, face.b, text.r, text.g, text.b, face.r, face.g,
                                         face.b, true, kButtonFontSize);
  signedVersion_ = CreateButton(app_text::kShowSignedVersion, {16, h - 48, 220, 32});
  signedVersion_->SetStyle(style);
  signedVersion_->OnClick(this, &CDlgFirmas::OnVerFirmada);
  compare_ = CreateButton(app_text::kCompareWithSigned, {248, h - 48, 140, 32});
  compare_->SetStyle(style);
  compare_->OnClick(this, &CDlgFirmas::OnComparar);
  close_ = CreateButton(app_text::kCloseButton, {w - 116, h - 48, 100, 32});
  close_->SetStyle(style);
  close_->OnClick(this, &CDlgFirmas::OnCerrar);
  SetDefaultButton(close_);
  Choose(FirstWithLaterChanges(report_));
  SetFocus(list_);
  return true;
}

void CDlgFirmas::Choose(int32_t signature) {
  chosen_ = signature;
  // Only a signature that later updates followed has a version of its own.
  const bool earlier = signature >= 0 && static_cast<size_t>(signature) < report_.signatures.size() &&
                       report_.signatures[static_cast<size_t>(signature)].byteRangeOk &&
                       !report_.signatures[static_cast<size_t>(signature)].coversWholeFile;
  // Counts from 1 for the user: index 0 reads "1".
  const std::string number = std::to_string(signature + 1);
  for (Lx::CButton* button : {signedVersion_, compare_}) {
    // Row selection is bound before the buttons are created, so Choose must cope without them.
    if (button == nullptr) continue;
    button->SetEnabled(earlier);
  }
  if (signedVersion_ != nullptr)
    signedVersion_->SetAccessibleDescription(earlier ? app_text::ShowSignedVersionOf(number)
                                                     : app_text::kNoSignedVersion);
  if (compare_ != nullptr)
    compare_->SetAccessibleDescription(earlier ? app_text::CompareWithSignedOf(number)
                                               : app_text::kNoSignedVersion);
}

// Summary rows lie past the end of rowSignature_, so selecting one, or a negative row, keeps the
// previous choice.
void CDlgFirmas::OnRowSelected(int32_t row) {
  if (row >= 0 && static_cast<size_t>(row) < rowSignature_.size())
    Choose(rowSignature_[static_cast<size_t>(row)]);
}

void CDlgFirmas::OnKeyDown(Lx::Key key, uint32_t) {
  if (key == Lx::Key::Escape || key == Lx::Key::Enter) OnCerrar();
}

// Every way of closing here ends with the same result code; only action_ tells them apart.
void CDlgFirmas::OnCerrar() { EndDialog(Lx::kDialogAccepted); }

void CDlgFirmas::OnVerFirmada() {
  action_ = Action::ShowSigned;
  EndDialog(Lx::kDialogAccepted);
}

void CDlgFirmas::OnComparar() {
  action_ = Action::Compare;
  EndDialog(Lx::kDialogAccepted);
}
