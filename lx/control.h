// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every control and window: a rectangle in the window's
// coordinates, visibility, enabled state and a non-owning parent link.
// A control paints itself on the canvas it is given and reacts to the
// events its window routes to it; it never talks to the platform.
#pragma once

#include "lx/canvas.h"
#include "lx/event.h"
#include "lx/geometry.h"

namespace Lx {

class CWindow;

// Background of windows and of controls outside any window.
constexpr Color kDefaultWindowBackground{240, 240, 240, 255};

class CControl {
 public:
  CControl() = default;
  CControl(const CControl&) = delete;
  CControl& operator=(const CControl&) = delete;
  virtual ~CControl() = default;

  virtual void Paint(CCanvas& canvas) = 0;
  // Handles one routed event; set `e.handled` to keep it from the window.
  virtual void OnEvent(Event& e) { (void)e; }
  // Repaints the nearest window holding this control, if any.
  virtual void Invalidate();
  // False: the control is never hit by the mouse and never takes focus.
  virtual bool IsHitTestable() const { return true; }
  // True: painted after all others and without clipping to its rectangle.
  virtual bool PaintsOnTop() const { return false; }

  const Rect& GetRect() const { return rect_; }
  void SetRect(const Rect& r);
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible);
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  CControl* Parent() const { return parent_; }
  void SetParent(CControl* parent) { parent_ = parent; }

  // The nearest ancestor that is a window (itself for a window), or null.
  CWindow* GetWindow();
  // The background of the nearest window, else kDefaultWindowBackground.
  Color GetBackgroundColor();

 protected:
  Rect rect_;
  bool visible_ = true;
  bool enabled_ = true;
  CControl* parent_ = nullptr;
};

}  // namespace Lx
