// SPDX-License-Identifier: GPL-3.0-or-later
// A top-level window: one native window (reached through CWindowImpl)
// whose drawing area shows the window's children. The window owns its
// children, paints them in creation order and routes the backend's input
// events to them (popup, capture, hover, focus), falling back to its own
// On... handlers for what no control handled. Tab walks the controls in
// the layout's reading order (FocusChain). The window keeps each control's
// focused, hovered and pressed state, and names its controls to assistive
// technology (DescribeChild).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lx/backend.h"
#include "lx/control.h"

namespace Lx {

class CButton;
class CLabel;
class CEdit;
class CListView;
class CComboBox;

class CWindow : public CControl {
 public:
  CWindow();
  ~CWindow() override;

  // --- control slots: a window draws its own decoration under the
  // controls by overriding Paint; the default draws nothing.
  void Paint(CCanvas& canvas) override { (void)canvas; }
  void Invalidate() override;

  // --- window handlers, called by the backend and by event routing
  virtual bool OnCreate() { return true; }  // build the controls here
  virtual bool OnClose() { return true; }   // false keeps the window open
  virtual void OnDestroy() {}
  virtual void OnTimer(uint32_t id) { (void)id; }
  virtual void OnSize(const Size& size) { (void)size; }
  virtual void OnMove(const Point& pos) { (void)pos; }
  // The left-button slots also receive middle-button presses.
  virtual void OnLButtonDown(uint32_t mods, const Point& pt) { (void)mods, (void)pt; }
  virtual void OnLButtonUp(uint32_t mods, const Point& pt) { (void)mods, (void)pt; }
  virtual void OnRButtonDown(uint32_t mods, const Point& pt) { (void)mods, (void)pt; }
  virtual void OnRButtonUp(uint32_t mods, const Point& pt) { (void)mods, (void)pt; }
  virtual void OnMouseMove(uint32_t mods, const Point& pt) { (void)mods, (void)pt; }
  virtual void OnMouseWheel(uint32_t mods, int32_t steps, const Point& pt) {
    (void)mods, (void)steps, (void)pt;
  }
  virtual void OnDoubleClick(uint32_t mods, const Point& pt) { (void)mods, (void)pt; }
  virtual void OnKeyDown(Key key, uint32_t mods) { (void)key, (void)mods; }
  virtual void OnKeyUp(Key key, uint32_t mods) { (void)key, (void)mods; }
  virtual void OnChar(uint16_t codePoint) { (void)codePoint; }
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}
  // Keys and characters typed with Control reach this first, before the
  // focus control: true when the window took it as a shortcut.
  virtual bool OnShortcut(const Event& e) {
    (void)e;
    return false;
  }
  // Local files dropped onto the window, in the order given.
  virtual void OnDropFiles(const std::vector<std::string>& paths) { (void)paths; }

  // --- native window (each does nothing before Create)
  // Default title "LxWindow" and size 800 x 600 when unset.
  bool Create();
  void Show();
  void Center();
  void Close();  // as the frame's close button: OnClose decides
  void SetResizable(bool resizable);
  void SetMinSize(Size size);
  void SetMaxSize(Size size);
  void SetTitle(const std::string& title);
  const std::string& Title() const { return title_; }
  void SetBackgroundColor(Color c);
  Color BackgroundColor() const { return background_; }
  // False for id 0, interval 0 or no native window.
  bool SetTimer(uint32_t id, uint32_t milliseconds);
  void KillTimer(uint32_t id);
  CWindowImpl* Impl() const { return impl_.get(); }
  bool IsDialog() const { return isDialog_; }

  // --- controls. Each factory sets the rectangle, adds the control and
  // returns a non-owning pointer. CreateListView and CreateComboBox are
  // defined beside their controls (lx/list_view.cpp, lx/combo_box.cpp).
  CButton* CreateButton(const std::string& caption, const Rect& r);
  CLabel* CreateLabel(const std::string& text, const Rect& r);
  CEdit* CreateEdit(const std::string& text, const Rect& r);
  CListView* CreateListView(const Rect& r);
  CComboBox* CreateComboBox(const std::vector<std::string>& items, const Rect& r);

  // Takes ownership, sets the parent, appends, invalidates.
  template <class T>
  T* AddControl(T* control) {
    AddChild(control);
    return control;
  }
  template <class T>
  T* AddControl(std::unique_ptr<T> control) {
    return AddControl(control.release());
  }
  // Removes it (clearing focus, hover, capture and popup where they point
  // to it); deletes it when `destroy` is set, else hands it back unowned.
  void RemoveControl(CControl* control, bool destroy);
  const std::vector<CControl*>& Children() const { return children_; }

  // Makes `control` the focus target without sending focus events.
  void SetFocus(CControl* control);
  // The same with the focus events, as a click or Tab moves it.
  void FocusControl(CControl* control);
  CControl* Focus() const { return focus_; }
  // The controls Tab stops at, in reading order: rows top to bottom (a
  // control whose middle lies level with the row's first control belongs
  // to its row), each row left to right. A window whose controls have an
  // order of their own (fields over a page) may give another, in both.
  virtual std::vector<CControl*> FocusChain() const;
  // Every visible control in the same reading order (what a screen reader
  // walks).
  virtual std::vector<CControl*> ReadingOrder() const;
  // The button Enter presses when the focus control does not take it; it
  // is drawn as such and described with AccessibleState::Default.
  void SetDefaultButton(CControl* control);
  CControl* DefaultButton() const { return defaultButton_; }

  // --- accessibility
  AccessibleInfo Describe() const override;
  // A child's description with its name completed: its own, else the text
  // of the label that stands before it (to its left on its row, else right
  // above it), as "Contraseña:" names the entry beside it.
  AccessibleInfo DescribeChild(const CControl& control) const;
  // Says `text` to assistive technology at once (a status message, an
  // error); the platform decides how.
  void Announce(const std::string& text);
  CControl* Hover() const { return hover_; }
  CControl* Capture() const { return capture_; }
  // The control that sees mouse events before anything else (or null).
  void SetPopup(CControl* control) { popup_ = control; }
  CControl* Popup() const { return popup_; }

  // When the window is smaller than its controls reach (a fixed layout on a
  // small or scaled screen), its contents scroll: the wheel over no control
  // and every move of the focus bring them into view. Window coordinates
  // of events and descriptions are those of the visible area.
  Point ScrollPosition() const { return scroll_; }
  void ScrollTo(Point position);
  // How far the visible controls reach, from the window's top left.
  Size ContentSize() const;

  // What a tooltip says at a point of the visible area: the description
  // of the button, entry or combo box there, or empty.
  std::string TooltipAt(Point p) const;

  // --- entry points for the backend
  void RouteEvent(Event& e);
  // Paints background, own decoration and children on a canvas of the
  // drawing area's size.
  void PaintWindow(CCanvas& canvas);
  // The drawing area's allocation changed.
  void SizeChanged(Size size);

 protected:
  // Deletes the backend object, destroying the native window if it exists.
  void DropImpl() { impl_.reset(); }

  std::string title_;
  Color background_ = kDefaultWindowBackground;
  bool isDialog_ = false;

 private:
  void AddChild(CControl* control);
  CControl* HitTest(int32_t x, int32_t y) const;
  void RouteMouse(Event& e);
  void RouteButtonDown(Event& e, CControl* hit);
  void RouteMove(Event& e, CControl* hit);
  bool TraverseFocus(bool backwards);
  void MoveFocus(CControl* to);
  void SetHover(CControl* control);
  void ScrollIntoView(const CControl* control);
  void PaintScrollMarks(CCanvas& canvas);
  // Ends the press of the control that took it; true when `target` is it.
  bool EndPress(const CControl* target);
  const CControl* LabelBefore(const CControl& control) const;
  static Event FocusEventOf(EventType type) {
    Event e;
    e.type = type;
    return e;
  }
  void Deliver(CControl* control, Event& e);
  void CallHandler(const Event& e);

  std::vector<CControl*> children_;
  std::unique_ptr<CWindowImpl> impl_;
  CControl* focus_ = nullptr;
  CControl* hover_ = nullptr;
  CControl* capture_ = nullptr;
  CControl* popup_ = nullptr;
  CControl* defaultButton_ = nullptr;
  Point scroll_;
  bool layingOut_ = false;  // in SizeChanged: repaint once, at its end
};

}  // namespace Lx
