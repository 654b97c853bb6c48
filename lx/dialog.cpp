// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/dialog.h"

#include "lx/app.h"

namespace Lx {
namespace {
// Runs a window modally and keeps the running dialogs as a stack through innermost and outer_.
// DoModal waits on done_, which OnDestroy or EndDialog sets.
constexpr Rect kDialogRect{0, 0, 400, 300};
CDialog* innermost = nullptr;
}  // namespace

CDialog* CDialog::Innermost() { return innermost; }

CDialog::CDialog(CWindow* owner) : owner_(owner) {
  isDialog_ = true;
  background_ = kDefaultWindowBackground;
  title_ = "Dialog";
  rect_ = kDialogRect;
}

void CDialog::OnDestroy() { done_.exchange(true); }

int32_t CDialog::DoModal() {
  done_.exchange(false);
  // Stays the result when OnDestroy ends the loop, since EndDialog alone stores another.
  result_ = kDialogClosed;
  if (!Create()) return kDialogFailed;
  Center();
  Show();
  LxApp* app = LxApp::Current();
  outer_ = innermost;
  innermost = this;
  if (app && app->Backend()) app->Backend()->RunModal(&done_);
  innermost = outer_;
  // Destroys the native window if the loop ended another way (quit).
  DropImpl();
  if (owner_) owner_->Invalidate();
  return result_;
}

void CDialog::EndDialog(int32_t result) {
  // Stored before done_ is set, because DoModal returns result_ once the loop ends.
  result_ = result;
  if (Impl()) Impl()->Destroy();
  done_.exchange(true);
}

}  // namespace Lx
