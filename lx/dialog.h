// SPDX-License-Identifier: GPL-3.0-or-later
// A modal dialog: a window that runs a nested event loop until it is ended
// with a result code. The owner keeps receiving events meanwhile (dialogs
// are not modal at the native level).
#pragma once

#include <atomic>
#include <cstdint>

#include "lx/window.h"

namespace Lx {

// Result codes of the application's dialogs.
constexpr int32_t kDialogClosed = 0;  // closed through the window frame
constexpr int32_t kDialogAccepted = 1;
constexpr int32_t kDialogCancelled = 2;
constexpr int32_t kDialogFailed = -1;  // the native window could not be created

class CDialog : public CWindow {
 public:
  explicit CDialog(CWindow* owner);

  void OnDestroy() override;

  // Creates, centres and shows the dialog, then runs a nested loop until
  // EndDialog, a close through the frame, or the application quitting.
  int32_t DoModal();
  // Stores the result and destroys the native window without running the
  // close and destroy handlers.
  void EndDialog(int32_t result);

  CWindow* Owner() const { return owner_; }
  int32_t Result() const { return result_; }
  bool Done() const { return done_.load(); }
  // The flag the nested loop watches.
  const std::atomic<bool>* DoneFlag() const { return &done_; }

  // The dialog whose modal loop runs innermost now, or null: nested loops
  // end in reverse order, so the open dialogs form a stack.
  static CDialog* Innermost();

 private:
  CWindow* owner_;
  int32_t result_ = 0;
  std::atomic<bool> done_{false};
  CDialog* outer_ = nullptr;  // the dialog that was innermost before this one's loop
};

}  // namespace Lx
