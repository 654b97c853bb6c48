// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The password of a protected document, asked when the document is opened:
// which file, a masked field, a note that it is never stored, and accept /
// cancel. The window's check decides whether the password opens the
// document; a wrong one leaves the dialog open with the reason. The caller
// reads Password() after DoModal and then deletes the dialog, which wipes
// its copy.
#include <functional>
#include <string>

#include "app/palette.h"
#include "lx/dialog.h"

namespace Lx {
class CButton;
class CEdit;
class CLabel;
}  // namespace Lx

class CDocumentPasswordDialog : public Lx::CDialog {
 public:
  // PDF passwords of revision 6 take up to 127 bytes of UTF-8.
  static constexpr int32_t kMaxPasswordLength = 127;
  // Empty when the password opens the document, else why not.
  using CheckFunction = std::function<std::string(const std::string& password)>;

  CDocumentPasswordDialog(Lx::CWindow* owner, const Palette& palette, const std::string& fileName,
                          CheckFunction check);
  ~CDocumentPasswordDialog() override;

  bool OnCreate() override;
  void OnKeyDown(Lx::Key key, uint32_t modifiers) override;

  // The accepted password; empty until accepted.
  const std::string& Password() const { return password_; }

  Lx::CEdit* PasswordEdit() const { return edit_; }
  Lx::CLabel* MessageLabel() const { return message_; }

  void OnAccept();
  void OnCancel();

 private:
  Lx::CLabel* CreateTextLabel(const std::string& text, const Lx::Rect& r, size_t entry, int32_t size);
  void OnPasswordEnter(const std::string& text);

  Palette palette_;
  std::string fileName_;
  CheckFunction check_;
  std::string password_;
  Lx::CEdit* edit_ = nullptr;
  Lx::CLabel* message_ = nullptr;
  Lx::CButton* accept_ = nullptr;
  Lx::CButton* cancel_ = nullptr;
};
