// SPDX-License-Identifier: GPL-3.0-or-later
// Event routing of a window: popup first, then capture, hit testing, hover
// and focus for the mouse; the focus control for keys; whatever no control
// handles reaches the window's own On... handler.
#include "lx/window.h"

namespace Lx {

void CWindow::RouteEvent(Event& e) {
  e.endsPress = false;
  if (e.IsMouse() && popup_ && popup_->IsVisible()) {
    if (e.type == EventType::ButtonUp) e.endsPress = capture_ == popup_;
    e.handled = false;
    popup_->OnEvent(e);
    if (e.handled) {
      // A release ends the press whoever takes it: a capture left
      // behind would take the next moves and press from their target.
      if (e.type == EventType::ButtonUp) {
        EndPress(nullptr);
        capture_ = nullptr;
      }
      if (e.type == EventType::MouseMove) SetHover(HitTest(e.x, e.y) == popup_ ? popup_ : nullptr);
      return;
    }
    e.endsPress = false;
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
    if (e.type == EventType::ButtonUp) {
      e.endsPress = EndPress(target);
      capture_ = nullptr;
    }
    // While the button is held only the control that took the press
    // looks hovered, and only while the pointer is over it.
    if (e.type == EventType::MouseMove) SetHover(HitTest(e.x, e.y) == target ? target : nullptr);
    Deliver(target, e);
    e.endsPress = false;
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
  if (!hit->pressed_) {
    hit->pressed_ = true;
    Invalidate();
  }
  Deliver(hit, e);
}

void CWindow::SetHover(CControl* control) {
  if (control == hover_) return;
  if (hover_) hover_->hovered_ = false;
  hover_ = control;
  if (hover_) hover_->hovered_ = true;
  Invalidate();
}

bool CWindow::EndPress(const CControl* target) {
  if (!capture_ || !capture_->pressed_) return false;
  capture_->pressed_ = false;
  Invalidate();
  return capture_ == target || target == nullptr;
}

void CWindow::RouteMove(Event& e, CControl* hit) {
  if (hover_ && hover_ != hit) {
    // The old control sees a point outside itself and drops its hover look.
    Event copy = e;
    CControl* old = hover_;
    SetHover(hit);
    copy.handled = false;
    old->OnEvent(copy);
  }
  SetHover(hit);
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
    CControl* old = focus_;
    old->focused_ = old->pressed_ = false;
    focus_ = nullptr;
    Event lost = FocusEventOf(EventType::FocusLost);
    old->OnEvent(lost);
  }
  focus_ = to;
  if (to) {
    to->focused_ = true;
    Event gained = FocusEventOf(EventType::FocusGained);
    to->OnEvent(gained);
  }
  Invalidate();
}

// Tab and Shift+Tab walk the focus chain (the controls that could be
// clicked, in reading order), wrapping. False when no control can take the
// focus.
bool CWindow::TraverseFocus(bool backwards) {
  const std::vector<CControl*> candidates = FocusChain();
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
