// SPDX-License-Identifier: GPL-3.0-or-later
// Event routing of a window: popup first, then capture, hit testing, hover
// and focus for the mouse; the focus control for keys; whatever no control
// handles reaches the window's own On... handler.
#include "lx/window.h"

namespace Lx {

void CWindow::RouteEvent(Event& e) {
  if (e.IsMouse() && popup_ && popup_->IsVisible()) {
    e.handled = false;
    popup_->OnEvent(e);
    if (e.handled) {
      // A release ends the press whoever takes it: a capture left
      // behind would take the next moves and press from their target.
      if (e.type == EventType::ButtonUp) capture_ = nullptr;
      return;
    }
  }
  if (e.IsMouse()) {
    RouteMouse(e);
    return;
  }
  if ((e.type == EventType::KeyDown || e.type == EventType::Char) && e.Has(Mod::Control) && OnShortcut(e)) {
    e.handled = true;
    return;
  }
  if (e.type == EventType::KeyDown && e.KeyCode() == Key::Tab &&
      !e.Has(Mod::Control | Mod::Alt | Mod::Super)) {
    if (TraverseFocus(e.Has(Mod::Shift))) return;
    CallHandler(e);
    return;
  }
  if (focus_) {
    Deliver(focus_, e);
  } else {
    CallHandler(e);
  }
}

void CWindow::RouteMouse(Event& e) {
  if (capture_) {
    CControl* target = capture_;
    if (e.type == EventType::ButtonUp) capture_ = nullptr;
    Deliver(target, e);
    return;
  }
  CControl* hit = HitTest(e.x, e.y);
  if (e.type == EventType::ButtonDown) {
    RouteButtonDown(e, hit);
  } else if (e.type == EventType::MouseMove) {
    RouteMove(e, hit);
  } else if (hit) {
    Deliver(hit, e);
  } else {
    CallHandler(e);
  }
}

void CWindow::RouteButtonDown(Event& e, CControl* hit) {
  if (!hit) {
    CallHandler(e);
    return;
  }
  if (hit != focus_) MoveFocus(hit);
  capture_ = hit;
  Deliver(hit, e);
}

void CWindow::RouteMove(Event& e, CControl* hit) {
  if (hover_ && hover_ != hit) {
    // The old control sees a point outside itself and drops its hover look.
    Event copy = e;
    CControl* old = hover_;
    copy.handled = false;
    old->OnEvent(copy);
  }
  hover_ = hit;
  if (hit) {
    Deliver(hit, e);
  } else {
    CallHandler(e);
  }
}

CControl* CWindow::HitTest(int32_t x, int32_t y) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    CControl* c = *it;
    if (c->IsVisible() && c->IsEnabled() && c->IsHitTestable() && c->GetRect().Contains(x, y)) {
      return c;
    }
  }
  return nullptr;
}

void CWindow::MoveFocus(CControl* to) {
  if (focus_) {
    Event lost = FocusEventOf(EventType::FocusLost);
    focus_->OnEvent(lost);
  }
  focus_ = to;
  if (to) {
    Event gained = FocusEventOf(EventType::FocusGained);
    to->OnEvent(gained);
  }
}

// Tab and Shift+Tab walk the controls that could be clicked (visible,
// enabled, hit-testable) in creation order, wrapping. False when no control
// can take the focus.
bool CWindow::TraverseFocus(bool backwards) {
  std::vector<CControl*> candidates;
  for (CControl* c : children_) {
    if (c->IsVisible() && c->IsEnabled() && c->IsHitTestable()) candidates.push_back(c);
  }
  if (candidates.empty()) return false;
  const int32_t n = static_cast<int32_t>(candidates.size());
  int32_t at = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (candidates[i] == focus_) at = i;
  }
  int32_t next;
  if (at < 0) {
    next = backwards ? n - 1 : 0;
  } else {
    next = (at + (backwards ? n - 1 : 1)) % n;
  }
  if (candidates[next] != focus_) MoveFocus(candidates[next]);
  return true;
}

void CWindow::Deliver(CControl* control, Event& e) {
  e.handled = false;
  control->OnEvent(e);
  if (!e.handled) CallHandler(e);
}

void CWindow::CallHandler(const Event& e) {
  const Point pt{e.x, e.y};
  const bool right = e.button == MouseButton::Right;
  switch (e.type) {
    case EventType::MouseMove: OnMouseMove(e.modifiers, pt); break;
    case EventType::ButtonDown:
      right ? OnRButtonDown(e.modifiers, pt) : OnLButtonDown(e.modifiers, pt);
      break;
    case EventType::ButtonUp: right ? OnRButtonUp(e.modifiers, pt) : OnLButtonUp(e.modifiers, pt); break;
    case EventType::DoubleClick: OnDoubleClick(e.modifiers, pt); break;
    case EventType::Wheel: OnMouseWheel(e.modifiers, e.wheel, pt); break;
    case EventType::KeyDown: OnKeyDown(e.KeyCode(), e.modifiers); break;
    case EventType::KeyUp: OnKeyUp(e.KeyCode(), e.modifiers); break;
    case EventType::Char: OnChar(e.key); break;
    case EventType::FocusGained: OnSetFocus(); break;
    case EventType::FocusLost: OnKillFocus(); break;
  }
}

void CWindow::PaintWindow(CCanvas& canvas) {
  const Rect all{-1, -1, rect_.width + 2, rect_.height + 2};
  canvas.FillRect(all, background_);
  Paint(canvas);
  // Copy: a control's Paint must not invalidate the iteration.
  const std::vector<CControl*> children = children_;
  for (CControl* c : children) {
    if (!c->IsVisible() || c->PaintsOnTop()) continue;
    canvas.Save();
    canvas.ClipRect(c->GetRect());
    c->Paint(canvas);
    canvas.Restore();
  }
  for (CControl* c : children) {
    if (!c->IsVisible() || !c->PaintsOnTop()) continue;
    canvas.Save();
    canvas.ClipRect(all);
    c->Paint(canvas);
    canvas.Restore();
  }
}

void CWindow::SizeChanged(Size size) {
  rect_ = {0, 0, size.width, size.height};
  OnSize(size);
  Invalidate();
}

}  // namespace Lx
