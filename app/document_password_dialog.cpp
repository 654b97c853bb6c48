// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/document_password_dialog.h"

#include "app/dialog_parts.h"
#include "app/texts.h"
#include "base/wipe.h"
#include "lx/button.h"
#include "lx/edit.h"
#include "lx/label.h"

namespace {

// Asks for the password of a protected document in a small dialog of fixed size. OnCreate builds
// the labels, the masked field and the two buttons. Enter and the accept button both lead to
// OnAccept, which passes the typed text to the caller's check: an empty answer closes the dialog
// and keeps the password for Password(), while a reason is shown and the dialog stays open. A
// refusal, a cancel and the destructor wipe the stored copy.
constexpr Lx::Rect kDialogRect{0, 0, 420, 240};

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
  return AddPaletteLabel(*this, palette_, text, r, entry, size);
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

  // Created empty to hold its place; OnAccept fills it with the reason when a password is refused.
  message_ = CreateTextLabel("", {24, 124, 372, 18}, kPalErrorOnLight, 11);
  message_->role = Lx::AccessibleRole::Alert;
  CreateTextLabel(app_text::kDocumentPasswordNote, {24, 146, 372, 16}, kPalDialogSecondary, 10);

  const AcceptCancel buttons = AddAcceptCancel(*this, palette_, {194, 180, 100, 34}, {304, 180, 92, 34});
  accept_ = buttons.accept;
  cancel_ = buttons.cancel;
  accept_->OnClick(this, &CDocumentPasswordDialog::OnAccept);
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
  // Wiped before the assignment, because assigning to a std::string may leave old characters
  // behind in its buffer.
  Wipe(password_);
  password_ = edit_->Text();
  // An empty field is refused without running the check. With no check set, any non-empty password
  // is accepted; calling an empty std::function would throw.
  const std::string problem = password_.empty() ? std::string(app_text::kDocumentPasswordMissing)
                              : check_          ? check_(password_)
                                                : std::string();
  if (problem.empty()) {
    EndDialog(Lx::kDialogAccepted);
    return;
  }
  // A refused password is not held while the dialog waits for another try.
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
