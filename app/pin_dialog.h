// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PIN dialog (the DNIe's, or a token's or browser's with their own
// texts): who the certificate belongs to, a masked PIN field of
// at most 16 characters with a blinking caret, the warning that the card
// locks after three wrong PINs, and accept / cancel. It refuses what the
// card's PIN rule refuses (card/pin_rule.h), with the card's words; the card
// judges the rest. The sign command reads Pin()
// after DoModal and then deletes the dialog, which wipes its copy.
#include <cstdint>
#include <string>

#include "app/palette.h"
#include "lx/dialog.h"

namespace Lx {
class CButton;
class CEdit;
class CLabel;
}  // namespace Lx

class CPinDialog : public Lx::CDialog {
 public:
  // The only timer: the PIN field's caret blink, 530 ms per phase.
  static constexpr uint32_t kCaretTimer = 1;
  static constexpr uint32_t kCaretBlinkMs = 530;
  // The longest text the field takes, in characters: more than the rule
  // allows, so that a PIN too long is refused with the reason instead of
  // being cut short without a word.
  static constexpr int32_t kMaxPinLength = 16;

  // What the dialog says: the DNIe's texts by default; a token's PIN or a
  // browser's master password has its own, and no card rule.
  struct Texts {
    std::string title, heading, prompt, warning, missing;
    bool cardRule = true;  // the DNIe's PIN rule (card/pin_rule.h)
    int32_t maxLength = kMaxPinLength;
  };
  static Texts CardTexts();

  CPinDialog(Lx::CWindow* owner, const Palette& palette, const std::string& holderName);
  CPinDialog(Lx::CWindow* owner, const Palette& palette, const std::string& holderName, Texts texts);
  ~CPinDialog() override;

  bool OnCreate() override;
  void OnKeyDown(Lx::Key key, uint32_t modifiers) override;
  void OnTimer(uint32_t id) override;
  // The PIN field's caret shows (and blinks) exactly while the dialog's
  // window has the keyboard focus.
  void OnSetFocus() override;
  void OnKillFocus() override;

  // The accepted PIN; empty until accepted.
  const std::string& Pin() const { return pin_; }
  const std::string& HolderName() const { return holderName_; }
  const Texts& ShownTexts() const { return texts_; }

  Lx::CEdit* PinEdit() const { return pinEdit_; }
  Lx::CLabel* MessageLabel() const { return message_; }
  Lx::CLabel* HolderLabel() const { return holder_; }
  Lx::CButton* AcceptButton() const { return accept_; }
  Lx::CButton* CancelButton() const { return cancel_; }

  void OnAccept();
  void OnCancel();

 private:
  Lx::CLabel* CreateTextLabel(const std::string& text, const Lx::Rect& r, size_t entry, int32_t size);
  void OnPinEnter(const std::string& text);
  void ShowCaret(bool windowFocused);
  bool windowFocused_ = false;

  Palette palette_;
  std::string holderName_;
  Texts texts_;
  std::string pin_;
  Lx::CEdit* pinEdit_ = nullptr;
  Lx::CLabel* message_ = nullptr;
  Lx::CLabel* holder_ = nullptr;
  Lx::CButton* accept_ = nullptr;
  Lx::CButton* cancel_ = nullptr;
};
