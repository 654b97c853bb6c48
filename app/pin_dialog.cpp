// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pin_dialog.h"

#include "app/texts.h"
#include "base/wipe.h"
#include "card/pin_rule.h"
#include "lx/button.h"
#include "lx/edit.h"
#include "lx/label.h"
#include "lx/style.h"

namespace {

constexpr Lx::Rect kDialogRect{0, 0, 420, 250};
constexpr Lx::Color kWhite{255, 255, 255, 255};
constexpr int32_t kButtonFontSize = 12;

std::string ButtonStyle(const Palette& p, size_t face, Lx::Color text, size_t border, bool bold) {
  const Lx::Color& f = p[face];
  const Lx::Color& b = p[border];
  return Lx::MakeButtonStyle(f.r, f.g, f.b, text.r, text.g, text.b, b.r, b.g, b.b, bold, kButtonFontSize);
}

}  // namespace

CPinDialog::CPinDialog(Lx::CWindow* owner, const Palette& palette, const std::string& holderName)
    : Lx::CDialog(owner), palette_(palette), holderName_(holderName) {
  SetTitle(app_text::kPinTitle);
  SetRect(kDialogRect);
  SetBackgroundColor(palette_[kPalWindowBackground]);
}

CPinDialog::~CPinDialog() { Wipe(pin_); }

Lx::CLabel* CPinDialog::CreateTextLabel(const std::string& text, const Lx::Rect& r, size_t entry,
                                        int32_t size) {
  Lx::CLabel* label = CreateLabel(text, r);
  label->SetTextColor(palette_[entry]);
  label->SetFontSize(size);
  return label;
}

bool CPinDialog::OnCreate() {
  SetResizable(false);
  CreateTextLabel(app_text::kPinHeading, {24, 16, 372, 20}, kPalProductName, 13);
  holder_ = CreateTextLabel(
      holderName_.empty() ? std::string(app_text::kHolderUnknown) : app_text::Holder(holderName_),
      {24, 38, 372, 18}, kPalDialogLabel, 11);
  CreateTextLabel(app_text::kPinPrompt, {24, 62, 372, 18}, kPalDialogSecondary, 11);

  pinEdit_ = CreateEdit("", {24, 90, 372, 30});
  pinEdit_->password = true;
  pinEdit_->maxLength = kMaxPinLength;
  pinEdit_->placeholder = app_text::kPinPlaceholder;
  pinEdit_->caretVisible = false;  // until the window has the focus
  pinEdit_->OnEnter(this, &CPinDialog::OnPinEnter);

  message_ = CreateTextLabel("", {24, 126, 372, 18}, kPalErrorOnLight, 11);
  message_->role = Lx::AccessibleRole::Alert;
  CreateTextLabel(app_text::kPinWarning, {24, 148, 372, 16}, kPalDialogSecondary, 10);

  accept_ = CreateButton(app_text::kAcceptButton, {194, 188, 100, 34});
  accept_->SetStyle(ButtonStyle(palette_, kPalButtonFace, palette_[kPalButtonText], kPalButtonFace, true));
  accept_->SetHoverStyle(
      ButtonStyle(palette_, kPalButtonHover, palette_[kPalButtonText], kPalButtonHover, false));
  accept_->OnClick(this, &CPinDialog::OnAccept);
  SetDefaultButton(accept_);

  cancel_ = CreateButton(app_text::kCancelButton, {304, 188, 92, 34});
  const std::string cancelStyle = ButtonStyle(palette_, kPalCancelFace, kWhite, kPalCancelFace, false);
  cancel_->SetStyle(cancelStyle);
  cancel_->SetHoverStyle(cancelStyle);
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
  if (id != kCaretTimer || !pinEdit_ || !windowFocused_) return;
  pinEdit_->caretVisible = !pinEdit_->caretVisible;
  pinEdit_->Invalidate();
}

// The caret shows only while this window has the keyboard focus.
void CPinDialog::ShowCaret(bool windowFocused) {
  windowFocused_ = windowFocused;
  if (!pinEdit_) return;
  pinEdit_->caretVisible = windowFocused;
  pinEdit_->Invalidate();
}

void CPinDialog::OnSetFocus() { ShowCaret(true); }
void CPinDialog::OnKillFocus() { ShowCaret(false); }

void CPinDialog::OnPinEnter(const std::string&) { OnAccept(); }

void CPinDialog::OnAccept() {
  Wipe(pin_);
  pin_ = pinEdit_->Text();
  // The card's own rule: a PIN it would refuse is not handed on.
  const std::string problem = pin_.empty() ? std::string(app_text::kPinMissing) : PinRuleProblem(pin_);
  if (problem.empty()) {
    EndDialog(Lx::kDialogAccepted);
    return;
  }
  Wipe(pin_);
  message_->SetText(problem);
  SetFocus(pinEdit_);
  Invalidate();
  Announce(app_text::kPinMissing);
}

void CPinDialog::OnCancel() { EndDialog(Lx::kDialogCancelled); }
