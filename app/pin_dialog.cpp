// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pin_dialog.h"

#include "app/dialog_parts.h"
#include "app/texts.h"
#include "base/wipe.h"
#include "card/pin_rule.h"
#include "lx/button.h"
#include "lx/edit.h"
#include "lx/label.h"

namespace {

// Builds the PIN dialog's controls and decides whether an entered PIN is handed on. OnCreate lays
// out the labels, the masked field and both buttons, then starts the caret timer. The Enter key,
// the field's own Enter event and the accept button all lead to OnAccept, which either closes the
// dialog or shows the reason and keeps it open. pin_ is filled only there, so Pin() is meant to be
// read once the dialog has been accepted.
constexpr Lx::Rect kDialogRect{0, 0, 420, 250};

}  // namespace

CPinDialog::Texts CPinDialog::CardTexts() {
  return {app_text::kPinTitle,   app_text::kPinHeading, app_text::kPinPrompt,
          app_text::kPinWarning, app_text::kPinMissing, true,
          kMaxPinLength};
}

CPinDialog::CPinDialog(Lx::CWindow* owner, const Palette& palette, const std::string& holderName)
    : CPinDialog(owner, palette, holderName, CardTexts()) {}

CPinDialog::CPinDialog(Lx::CWindow* owner, const Palette& palette, const std::string& holderName, Texts texts)
    : Lx::CDialog(owner), palette_(palette), holderName_(holderName), texts_(std::move(texts)) {
  // Read from the member, because the parameter has already been moved from.
  SetTitle(texts_.title);
  SetRect(kDialogRect);
  SetBackgroundColor(palette_[kPalWindowBackground]);
}

CPinDialog::~CPinDialog() { Wipe(pin_); }

Lx::CLabel* CPinDialog::CreateTextLabel(const std::string& text, const Lx::Rect& r, size_t entry,
                                        int32_t size) {
  return AddPaletteLabel(*this, palette_, text, r, entry, size);
}

bool CPinDialog::OnCreate() {
  SetResizable(false);
  CreateTextLabel(texts_.heading, {24, 16, 372, 20}, kPalProductName, 13);
  holder_ = CreateTextLabel(
      holderName_.empty() ? std::string(app_text::kHolderUnknown) : app_text::Holder(holderName_),
      {24, 38, 372, 18}, kPalDialogLabel, 11);
  CreateTextLabel(texts_.prompt, {24, 62, 372, 18}, kPalDialogSecondary, 11);

  pinEdit_ = CreateEdit("", {24, 90, 372, 30});
  pinEdit_->password = true;
  pinEdit_->maxLength = texts_.maxLength;
  pinEdit_->placeholder = app_text::kPinPlaceholder;
  pinEdit_->caretVisible = false;  // until the window has the focus
  pinEdit_->OnEnter(this, &CPinDialog::OnPinEnter);

  // Starts empty; OnAccept puts the reason here when it refuses a PIN.
  message_ = CreateTextLabel("", {24, 126, 372, 18}, kPalErrorOnLight, 11);
  message_->role = Lx::AccessibleRole::Alert;
  CreateTextLabel(texts_.warning, {24, 148, 372, 16}, kPalDialogSecondary, 10);

  const AcceptCancel buttons = AddAcceptCancel(*this, palette_, {194, 188, 100, 34}, {304, 188, 92, 34});
  accept_ = buttons.accept;
  cancel_ = buttons.cancel;
  accept_->OnClick(this, &CPinDialog::OnAccept);
  cancel_->OnClick(this, &CPinDialog::OnCancel);

  SetTimer(kCaretTimer, kCaretBlinkMs);
  SetFocus(pinEdit_);
  return true;
}

void CPinDialog::OnKeyDown(Lx::Key key, uint32_t) {
  if (key == Lx::Key::Enter)
    OnAccept();
  else if (key == Lx::Key::Escape)
    OnCancel();
}

void CPinDialog::OnTimer(uint32_t id) {
  // Without the focus test, a tick would bring back the caret that ShowCaret has just hidden.
  if (id != kCaretTimer || !pinEdit_ || !windowFocused_) return;
  pinEdit_->caretVisible = !pinEdit_->caretVisible;
  pinEdit_->Invalidate();
}

// The caret shows only while this window has the keyboard focus.
void CPinDialog::ShowCaret(bool windowFocused) {
  // Recorded before the field is tested, so a focus change that arrives before OnCreate has made
  // the field still counts for OnTimer.
  windowFocused_ = windowFocused;
  if (!pinEdit_) return;
  pinEdit_->caretVisible = windowFocused;
  pinEdit_->Invalidate();
}

void CPinDialog::OnSetFocus() { ShowCaret(true); }
void CPinDialog::OnKillFocus() { ShowCaret(false); }

void CPinDialog::OnPinEnter(const std::string&) { OnAccept(); }

void CPinDialog::OnAccept() {
  // The last attempt is wiped before the assignment, which might otherwise free its buffer with
  // the digits still in it.
  Wipe(pin_);
  pin_ = pinEdit_->Text();
  // The card's own rule: a PIN it would refuse is not handed on.
  const std::string problem = pin_.empty()      ? texts_.missing
                              : texts_.cardRule ? PinRuleProblem(pin_)
                                                : std::string();
  // An empty problem means accepted, and pin_ keeps its value for the caller. With cardRule false,
  // any non-empty text gets this far.
  if (problem.empty()) {
    EndDialog(Lx::kDialogAccepted);
    return;
  }
  // A refused PIN is not kept while the dialog stays open for another try.
  Wipe(pin_);
  message_->SetText(problem);
  SetFocus(pinEdit_);
  Invalidate();
  Announce(texts_.missing);
}

void CPinDialog::OnCancel() { EndDialog(Lx::kDialogCancelled); }
