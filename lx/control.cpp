// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/control.h"

#include "lx/window.h"

namespace Lx {

// Carries repaint requests and background lookups up the parent links to the nearest window, and
// takes a snapshot of the control's state for assistive technology. The setters store the new
// value first and then invalidate; without a window the value is still kept.
void CControl::Invalidate() {
  if (CWindow* w = GetWindow()) w->Invalidate();
}

void CControl::SetRect(const Rect& r) {
  rect_ = r;
  Invalidate();
}

void CControl::SetVisible(bool visible) {
  // An unchanged value requests no repaint; SetEnabled does the same.
  if (visible_ == visible) return;
  visible_ = visible;
  Invalidate();
}

void CControl::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Invalidate();
}

CWindow* CControl::GetWindow() {
  for (CControl* c = this; c != nullptr; c = c->parent_) {
    if (auto* w = dynamic_cast<CWindow*>(c)) return w;
  }
  return nullptr;
}

// The const_cast just shares the walk above, which modifies nothing.
const CWindow* CControl::GetWindow() const { return const_cast<CControl*>(this)->GetWindow(); }

AccessibleInfo CControl::Describe() const {
  AccessibleInfo info;
  info.name = accessibleName_;
  info.description = accessibleDescription_;
  info.rect = rect_;
  if (visible_) info.states |= AccessibleState::Visible;
  if (enabled_) info.states |= AccessibleState::Enabled | AccessibleState::Sensitive;
  if (IsFocusable()) info.states |= AccessibleState::Focusable;
  if (focused_) info.states |= AccessibleState::Focused;
  return info;
}

Color CControl::GetBackgroundColor() {
  CWindow* w = GetWindow();
  return w ? w->BackgroundColor() : kDefaultWindowBackground;
}

}  // namespace Lx
