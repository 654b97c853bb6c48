// SPDX-License-Identifier: GPL-3.0-or-later
// Push button drawn from per-state style maps. Reports clicks through a
// bound member function of the owning window. A focused, enabled button
// is also clicked by the Space key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "lx/control.h"
#include "lx/style.h"

namespace Lx {

class CButton : public CControl {
 public:
  explicit CButton(std::string caption);

  void Paint(CCanvas& canvas) override;
  void OnEvent(Event& e) override;

  // Always repaints, even when the caption is unchanged.
  void SetText(const std::string& caption);
  const std::string& Text() const { return caption_; }

  // Sets the normal, focused, disabled and checked looks; derives hover and
  // pressed from the background unless an explicit hover style was set.
  void SetStyle(const std::string& styleText);
  // Non-empty: explicit hover look. Empty: hover follows the normal look.
  void SetHoverStyle(const std::string& styleText);
  const StyleSet& Styles() const { return styles_; }

  // Binds `(obj->*fn)()` as the click handler, replacing any earlier one.
  template <class T>
  void OnClick(T* obj, void (T::*fn)()) {
    onClick_ = [obj, fn] { (obj->*fn)(); };
  }
  void OnClick(std::function<void()> handler) { onClick_ = std::move(handler); }

  VisualState State() const { return state_; }

  AccessibleInfo Describe() const override;
  bool DoAccessibleAction(AccessibleAction action) override;

 private:
  void Recompute();
  void Click();
  void PaintCaption(CCanvas& canvas, const Style& s, Color textColor);
  Color DefaultTextColor(Color bg);

  std::string caption_;
  std::function<void()> onClick_;
  StyleSet styles_;
  bool hoverStyleSet_ = false;
  bool hoverFollowsNormal_ = false;
  VisualState state_ = VisualState::Normal;
};

}  // namespace Lx
