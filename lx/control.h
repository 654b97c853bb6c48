// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every control and window: a rectangle in the window's
// coordinates, visibility, enabled state, a non-owning parent link, and the
// interaction state (focused, hovered, pressed) kept here once for every
// control and written only by the window's event routing.
// A control paints itself on the canvas it is given and reacts to the
// events its window routes to it; it never talks to the platform. It also
// describes itself to assistive technology (lx/accessible.h).
#pragma once

#include <string>

#include "lx/accessible.h"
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
  const CWindow* GetWindow() const;
  // The background of the nearest window, else kDefaultWindowBackground.
  Color GetBackgroundColor();

  // Interaction state, as the window's routing left it: the keyboard focus
  // of its window, under the pointer (while a button is held only the
  // control that took the press), and pressed by a held mouse button.
  bool IsFocused() const { return focused_; }
  bool IsHovered() const { return hovered_; }
  bool IsPressed() const { return pressed_; }
  // Tab stops here: visible, enabled and taking input; false for labels
  // that do not scroll and for controls that refuse it (AcceptsFocus).
  bool IsFocusable() const { return visible_ && enabled_ && IsHitTestable() && AcceptsFocus(); }
  virtual bool AcceptsFocus() const { return true; }

  // --- accessibility (lx/accessible.h)
  // The description of the control now. The base fills the name and
  // description set below, the rectangle and the common states (visible,
  // enabled, focusable, focused); each kind adds its role, states and
  // actions.
  virtual AccessibleInfo Describe() const;
  // Runs one of the actions Describe lists; false for any other.
  virtual bool DoAccessibleAction(AccessibleAction action) {
    (void)action;
    return false;
  }
  // The text a screen reader reads (an entry's contents, a page's text);
  // never the contents of a password entry. The caret's character offset,
  // or -1 without one.
  virtual std::string AccessibleText() const { return {}; }
  virtual int32_t AccessibleCaret() const { return -1; }
  // Replaces the text of an editable control; false when it is not one.
  virtual bool SetAccessibleText(const std::string& text) {
    (void)text;
    return false;
  }
  // Items of a list or combo box, each with its own description (role
  // ListItem, states Selectable and Selected), and choosing one.
  virtual int32_t AccessibleItemCount() const { return 0; }
  virtual AccessibleInfo DescribeItem(int32_t index) const {
    (void)index;
    return {};
  }
  virtual bool SelectAccessibleItem(int32_t index) {
    (void)index;
    return false;
  }
  // The product's words for this control: a name where its own text does
  // not say what it does ("<<" is "Primera página"), and a description
  // (what a tooltip says, with the shortcut). Empty: the control's own text,
  // or the label before it in the layout.
  void SetAccessibleName(std::string name) { accessibleName_ = std::move(name); }
  const std::string& AccessibleName() const { return accessibleName_; }
  void SetAccessibleDescription(std::string text) { accessibleDescription_ = std::move(text); }
  const std::string& AccessibleDescription() const { return accessibleDescription_; }

 protected:
  Rect rect_;
  bool visible_ = true;
  bool enabled_ = true;
  CControl* parent_ = nullptr;

 private:
  friend class CWindow;  // the only writer of the interaction state
  bool focused_ = false;
  bool hovered_ = false;
  bool pressed_ = false;
  std::string accessibleName_;
  std::string accessibleDescription_;
};

}  // namespace Lx
