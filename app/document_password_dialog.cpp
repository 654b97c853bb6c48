// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/document_password_dialog.h"

#include "app/texts.h"
#include "base/wipe.h"
#include "lx/button.h"
#include "lx/edit.h"
#include "lx/label.h"
#include "lx/style.h"

namespace {

constexpr Lx::Rect kDialogRect{0, 0, 420, 240};
constexpr Lx::Color kWhite{255, 255, 255, 255};
constexpr int32_t kButtonFontSize = 12;

std::string ButtonStyle(const Palette& p, size_t face, Lx::Color text, size_t border, bool bold) {
  const Lx::Color& f = p[face];
  const Lx::Color& b = p[border];
  return Lx::MakeButtonStyle(f.r, f.g, f.b, text.r, text.g, text.b, b.r, b.g, b.b, bold, kButtonFontSize);
}

}  // namespace

CDocumentPasswordDialog::CDocumentPasswordDialog(Lx::CWindow* owner, const Palette& palette,
                                                 const std::string& fileName, CheckFunction check)
    : Lx::CDialog(owner), palette_(palette), fileName_(fileName), check_(std::move(check)) {
  SetTitle(app_text::kDocumentPasswordTitle);
  SetRect(kDialogRect);
  SetBackgroundColor(palette_[kPalWindowBackground]);
}

CDocumentPasswordDialog::~CDocumentPasswordDialog() { Wipe(password_); }

Lx::CLabel* CDocumentPasswordDialog::CreateTextLabel(const std::string& text, const Lx::Rect& r, size_t entry,
                                                     int32_t size) {
  Lx::CLabel* label = CreateLabel(text, r);
  label->SetTextColor(palette_[entry]);
  label->SetFontSize(size);
  return label;
}

bool CDocumentPasswordDialog::OnCreate() {
  SetResizable(false);
  CreateTextLabel(app_text::kDocumentPasswordHeading, {24, 16, 372, 20}, kPalProductName, 13);
  CreateTextLabel(app_text::ProtectedDocument(fileName_), {24, 38, 372, 18}, kPalDialogLabel, 11);
  CreateTextLabel(app_text::kDocumentPasswordPrompt, {24, 62, 372, 18}, kPalDialogSecondary, 11);

  edit_ = CreateEdit("", {24, 88, 372, 30});
  edit_->password = true;
  edit_->maxLength = kMaxPasswordLength;
  edit_->placeholder = app_text::kDocumentPasswordPlaceholder;
  edit_->OnEnter(this, &CDocumentPasswordDialog::OnPasswordEnter);

  message_ = CreateTextLabel("", {24, 124, 372, 18}, kPalErrorOnLight, 11);
  message_->role = Lx::AccessibleRole::Alert;
  CreateTextLabel(app_text::kDocumentPasswordNote, {24, 146, 372, 16}, kPalDialogSecondary, 10);

  accept_ = CreateButton(app_text::kAcceptButton, {194, 180, 100, 34});
  accept_->SetStyle(ButtonStyle(palette_, kPalButtonFace, palette_[kPalButtonText], kPalButtonFace, true));
  accept_->SetHoverStyle(
      ButtonStyle(palette_, kPalButtonHover, palette_[kPalButtonText], kPalButtonHover, false));
  accept_->OnClick(this, &CDocumentPasswordDialog::OnAccept);
  SetDefaultButton(accept_);

  cancel_ = CreateButton(app_text::kCancelButton, {304, 180, 92, 34});
  const std::string cancelStyle = ButtonStyle(palette_, kPalCancelFace, kWhite, kPalCancelFace, false);
  cancel_->SetStyle(cancelStyle);
  cancel_->SetHoverStyle(cancelStyle);
  cancel_->OnClick(this, &CDocumentPasswordDialog::OnCancel);

  SetFocus(edit_);
  return true;
}

void CDocumentPasswordDialog::OnKeyDown(Lx::Key key, uint32_t) {
  if (key == Lx::Key::Enter)
    OnAccept();
  else if (key == Lx::Key::Escape)
    OnCancel();
}

void CDocumentPasswordDialog::OnPasswordEnter(const std::string&) { OnAccept(); }

void CDocumentPasswordDialog::OnAccept() {
  Wipe(password_);
  password_ = edit_->Text();
  const std::string problem = password_.empty() ? std::string(app_text::kDocumentPasswordMissing)
                              : check_          ? check_(password_)
                                                : std::string();
  if (problem.empty()) {
    EndDialog(Lx::kDialogAccepted);
    return;
  }
  Wipe(password_);
  message_->SetText(problem);
  SetFocus(edit_);
  Invalidate();
  Announce(problem);
}

void CDocumentPasswordDialog::OnCancel() {
  Wipe(password_);
  EndDialog(Lx::kDialogCancelled);
}
