// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The band under the toolbar that says whether the open document's
// signatures hold: green, amber, violet (the page shows later changes) or
// red, one line of text, and a click that
// opens the list of signatures. Hidden while the document has none.
#include <cstdint>
#include <functional>

#include "lx/control.h"
#include "pdf/verify/verify_pdf.h"

class CSignatureBar : public Lx::CControl {
 public:
  static constexpr int32_t kHeight = 26;

  // Shows the state (hidden for BarLevel::None).
  void SetState(const BarState& state);
  const BarState& State() const { return state_; }

  void Paint(Lx::CCanvas& canvas) override;
  // A click, or Enter or Space while focused, opens the list.
  void OnEvent(Lx::Event& e) override;
  // A button named by the band's text.
  Lx::AccessibleInfo Describe() const override;
  bool DoAccessibleAction(Lx::AccessibleAction action) override;

  template <class T>
  void OnClick(T* object, void (T::*method)()) {
    onClick_ = [object, method] { (object->*method)(); };
  }

 private:
  void Click();

  BarState state_;
  std::function<void()> onClick_;
};

// The band's colour for each level (green, amber, violet, red; none for None).
Lx::Color SignatureBarColor(BarLevel level);
