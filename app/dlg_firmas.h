// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list of a document's signatures, opened from the signatures bar: each
// signature's block (the same texts as "sellora-cli verificar") and the
// summary, and one button to close it.
#include "app/main_window.h"
#include "lx/dialog.h"
#include "pdf/verify/verify_pdf.h"

namespace Lx {
class CButton;
class CListView;
}  // namespace Lx

class CDlgFirmas : public Lx::CDialog {
 public:
  CDlgFirmas(Lx::CWindow* owner, const Palette& palette, const FileReport& report);

  bool OnCreate() override;
  void OnKeyDown(Lx::Key key, uint32_t modifiers) override;
  void OnCerrar();

  // One row per line of text, for the list and its tests.
  static std::vector<std::string> Lines(const FileReport& report);

  Lx::CListView* List() const { return list_; }
  Lx::CButton* CloseButton() const { return close_; }

 private:
  Palette palette_;
  FileReport report_;
  Lx::CListView* list_ = nullptr;
  Lx::CButton* close_ = nullptr;
};
