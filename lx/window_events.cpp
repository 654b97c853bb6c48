// SPDX-License-Identifier: GPL-3.0-or-later
// Event routing of a window: popup first, then capture, hit testing, hover
// and focus for the mouse; the focus control for keys; whatever no control
// handles reaches the window's own On... handler.
#include "lx/window.h"

#include <algorithm>

namespace Lx {

void CWindow::RouteEvent(Event& e) {
  e.endsPress = false;
  if (e.IsMouse() && e.x != kOutsidePointer) {
    e.x += scroll_.x;
    e.y += scroll_.y;
  }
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
    ScrollIntoView(to);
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
  const size_t n = candidates.size();
  const auto at = std::find(candidates.begin(), candidates.end(), focus_);
  size_t next;
  if (at == candidates.end()) {
    next = backwards ? n - 1 : 0;
  } else {
    next = (static_cast<size_t>(at - candidates.begin()) + (backwards ? n - 1 : 1)) % n;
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
    case EventType::Wheel: {
      const Size content = ContentSize();
      if (content.height > rect_.height || content.width > rect_.width) {
        constexpr int32_t kWheelPixels = 48;
        const bool sideways = e.Has(Mod::Shift);
        ScrollTo({scroll_.x - (sideways ? e.wheel * kWheelPixels : 0),
                  scroll_.y - (sideways ? 0 : e.wheel * kWheelPixels)});
      }
      OnMouseWheel(e.modifiers, e.wheel, pt);
      break;
    }
    case EventType::KeyDown: OnKeyDown(e.KeyCode(), e.modifiers); break;
    case EventType::KeyUp: OnKeyUp(e.KeyCode(), e.modifiers); break;
    case EventType::Char: OnChar(e.key); break;
    case EventType::FocusGained: OnSetFocus(); break;
    case EventType::FocusLost: OnKillFocus(); break;
  }
}

void CWindow::PaintWindow(CCanvas& canvas) {
  canvas.FillRect({-1, -1, rect_.width + 2, rect_.height + 2}, background_);
  const bool scrolled = scroll_.x != 0 || scroll_.y != 0;
  if (scrolled) {
    canvas.Save();
    canvas.Translate(static_cast<float>(-scroll_.x), static_cast<float>(-scroll_.y));
  }
  const Rect all{scroll_.x - 1, scroll_.y - 1, rect_.width + 2, rect_.height + 2};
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
  if (scrolled) canvas.Restore();
  PaintScrollMarks(canvas);
}

// Thin bars at the right and bottom edges say how much of the contents shows.
void CWindow::PaintScrollMarks(CCanvas& canvas) {
  constexpr Color kMark{90, 98, 112, 200};
  constexpr int32_t kThickness = 6;
  const Size content = ContentSize();
  if (content.height > rect_.height && content.height > 0) {
    const int32_t length = std::max(rect_.height * rect_.height / content.height, 16);
    const int32_t top = (rect_.height - length) * scroll_.y / std::max(content.height - rect_.height, 1);
    canvas.FillRect({rect_.width - kThickness, top, kThickness, length}, kMark);
  }
  if (content.width > rect_.width && content.width > 0) {
    const int32_t length = std::max(rect_.width * rect_.width / content.width, 16);
    const int32_t left = (rect_.width - length) * scroll_.x / std::max(content.width - rect_.width, 1);
    canvas.FillRect({left, rect_.height - kThickness, length, kThickness}, kMark);
  }
}

Size CWindow::ContentSize() const {
  Size size;
  for (const CControl* c : children_) {
    if (!c->IsVisible()) continue;
    const Rect& r = c->GetRect();
    size.width = std::max(size.width, r.x + r.width);
    size.height = std::max(size.height, r.y + r.height);
  }
  return size;
}

void CWindow::ScrollTo(Point position) {
  const Size content = ContentSize();
  const Point to{std::clamp(position.x, 0, std::max(content.width - rect_.width, 0)),
                 std::clamp(position.y, 0, std::max(content.height - rect_.height, 0))};
  if (to == scroll_) return;
  scroll_ = to;
  Invalidate();
}

void CWindow::ScrollIntoView(const CControl* control) {
  if (!control) return;
  constexpr int32_t kMargin = 8;
  const Rect& r = control->GetRect();
  Point to = scroll_;
  if (r.y + r.height + kMargin > scroll_.y + rect_.height) to.y = r.y + r.height + kMargin - rect_.height;
  if (r.y - kMargin < to.y) to.y = r.y - kMargin;
  if (r.x + r.width + kMargin > scroll_.x + rect_.width) to.x = r.x + r.width + kMargin - rect_.width;
  if (r.x - kMargin < to.x) to.x = r.x - kMargin;
  ScrollTo(to);
}

std::string CWindow::TooltipAt(Point p) const {
  const CControl* hit = HitTest(p.x + scroll_.x, p.y + scroll_.y);
  if (!hit) return {};
  // Commands say what they do; a page or a list under the pointer is left
  // in peace.
  const AccessibleInfo info = DescribeChild(*hit);
  const bool command = info.role == AccessibleRole::PushButton || info.role == AccessibleRole::TextEntry ||
                       info.role == AccessibleRole::ComboBox;
  return command ? info.description : std::string();
}

void CWindow::SizeChanged(Size size) {
  rect_ = {0, 0, size.width, size.height};
  // One repaint once the new layout is complete: none of the controls'
  // own on the way shows a half-moved window.
  layingOut_ = true;
  OnSize(size);
  ScrollTo(scroll_);  // clamped to the new size
  if (focus_) ScrollIntoView(focus_);
  layingOut_ = false;
  Invalidate();
}

}  // namespace Lx
