// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The current page with the areas that differ from a signed revision
// outlined in red, a line that says how many, and a button to close.
#include <string>

#include "app/palette.h"
#include "lx/dialog.h"
#include "pdf/view/document.h"

namespace Lx {
class CButton;
class CLabel;
}  // namespace Lx

class CDlgComparar : public Lx::CDialog {
 public:
  CDlgComparar(Lx::CWindow* owner, const Palette& palette, const std::string& title, Lx::Pdf::PageImage page,
               std::string summary);

  bool OnCreate() override;
  void OnKeyDown(Lx::Key key, uint32_t modifiers) override;
  void OnCerrar();

  Lx::CButton* CloseButton() const { return close_; }
  const std::string& Summary() const { return summary_; }

 private:
  Palette palette_;
  Lx::Pdf::PageImage page_;
  std::string summary_;
  Lx::CLabel* label_ = nullptr;
  Lx::CButton* close_ = nullptr;
};
