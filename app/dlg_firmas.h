// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list of a document's signatures, opened from the signatures bar: each
// signature's block (the same texts as "sellora-cli verificar") and the
// summary. For the signature chosen in the list (at first the earliest that
// later updates followed), "Ver la versión firmada" and "Comparar" close the
// list and ask the window to show what it signed, or the current page with
// what changed since then marked.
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

  enum class Action { None, ShowSigned, Compare };

  bool OnCreate() override;
  void OnKeyDown(Lx::Key key, uint32_t modifiers) override;
  void OnCerrar();
  void OnVerFirmada();
  void OnComparar();

  // What the user asked for, and for which signature (0-based).
  Action ChosenAction() const { return action_; }
  int32_t ChosenSignature() const { return chosen_; }
  // The signature first offered: the earliest whose signed range ends before
  // the file does, else the first; -1 without signatures.
  static int32_t FirstWithLaterChanges(const FileReport& report);

  // One row per line of text, for the list and its tests.
  static std::vector<std::string> Lines(const FileReport& report);

  Lx::CListView* List() const { return list_; }
  Lx::CButton* CloseButton() const { return close_; }
  Lx::CButton* SignedVersionButton() const { return signedVersion_; }
  Lx::CButton* CompareButton() const { return compare_; }

 private:
  void OnRowSelected(int32_t row);
  void Choose(int32_t signature);

  Palette palette_;
  FileReport report_;
  Lx::CListView* list_ = nullptr;
  Lx::CButton* close_ = nullptr;
  Lx::CButton* signedVersion_ = nullptr;
  Lx::CButton* compare_ = nullptr;
  std::vector<int32_t> rowSignature_;  // the signature each row belongs to, -1 for the summary
  int32_t chosen_ = -1;
  Action action_ = Action::None;
};
