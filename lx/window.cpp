// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/window.h"

#include <algorithm>
#include <cstdlib>

#include "lx/button.h"
#include "lx/edit.h"
#include "lx/label.h"
#include "lx/platform.h"

namespace Lx {
namespace {

// Ties the window's own state to a native window that may be absent, so calls to the backend are
// guarded by impl_. Children are raw pointers owned through children_, and the focus, hover,
// capture, popup and default-button pointers merely refer to them, so removal has to clear both.
// Reading order and label lookup are worked out from the children's rectangles on each call, with
// nothing cached.
constexpr const char* kDefaultTitle = "LxWindow";
constexpr Rect kDefaultRect{0, 0, 800, 600};

}  // namespace

CWindow::CWindow() { rect_ = kDefaultRect; }

CWindow::~CWindow() {
  // The native window goes first, with its owner link cut, so no handler
  // reaches this half-destroyed object.
  impl_.reset();
  std::vector<CControl*> children;
  // Emptying the list first means that a child's destructor reaching back into the window finds no
  // half-deleted siblings.
  children.swap(children_);
  focus_ = hover_ = capture_ = popup_ = defaultButton_ = nullptr;
  for (CControl* c : children) delete c;
}

void CWindow::Invalidate() {
  if (impl_ && !layingOut_) impl_->InvalidateRect(nullptr);
}

bool CWindow::Create() {
  if (title_.empty()) title_ = kDefaultTitle;
  // One bad dimension replaces the whole rectangle: 500 x 0 becomes 800 x 600 at the origin.
  if (rect_.width < 1 || rect_.height < 1) rect_ = kDefaultRect;
  // A repeated Create lets go of the earlier native window before making another.
  impl_.reset();
  if (const auto& make = CurrentPlatform().makeWindowImpl) impl_ = make();
  if (!impl_) return false;
  if (!impl_->Create(this, title_, {rect_.width, rect_.height})) {
    impl_.reset();
    return false;
  }
  // impl_ is already set here, so OnCreate can start timers and use the other native calls. If it
  // returns false, the native window is still held.
  return OnCreate();
}

void CWindow::Show() {
  if (impl_) impl_->Show();
}
void CWindow::Center() {
  if (impl_) impl_->Center();
}
void CWindow::Close() {
  if (impl_) impl_->Close();
}
// The setting is not remembered: made before Create, the call has no effect later. The same holds
// for the size limits below, but not for the title, which is stored.
void CWindow::SetResizable(bool resizable) {
  if (impl_) impl_->SetResizable(resizable);
}
void CWindow::SetMinSize(Size size) {
  if (impl_) impl_->SetMinSize(size);
}
void CWindow::SetMaxSize(Size size) {
  if (impl_) impl_->SetMaxSize(size);
}

void CWindow::SetTitle(const std::string& title) {
  title_ = title;
  if (impl_) impl_->SetTitle(title);
}

void CWindow::SetBackgroundColor(Color c) {
  background_ = c;
  Invalidate();
}

bool CWindow::SetTimer(uint32_t id, uint32_t milliseconds) {
  if (id == 0 || milliseconds == 0 || !impl_) return false;
  return impl_->SetTimer(id, milliseconds);
}

void CWindow::KillTimer(uint32_t id) {
  if (impl_) impl_->KillTimer(id);
}

CButton* CWindow::CreateButton(const std::string& caption, const Rect& r) {
  auto* b = new CButton(caption);
  b->SetRect(r);
  return AddControl(b);
}

CLabel* CWindow::CreateLabel(const std::string& text, const Rect& r) {
  auto* l = new CLabel(text);
  l->SetRect(r);
  return AddControl(l);
}

CEdit* CWindow::CreateEdit(const std::string& text, const Rect& r) {
  auto* e = new CEdit();
  e->SetRect(r);
  e->SetText(text);
  return AddControl(e);
}

// `control` must not be null or already in the list, since the destructor deletes every entry.
void CWindow::AddChild(CControl* control) {
  control->SetParent(this);
  children_.push_back(control);
  Invalidate();
}

void CWindow::RemoveControl(CControl* control, bool destroy) {
  auto it = std::find(children_.begin(), children_.end(), control);
  // A control that is not a child is left alone, even when `destroy` is set.
  if (it == children_.end()) return;
  children_.erase(it);
  // Any new member that points to a child must join this list, or it would dangle after the
  // delete.
  for (CControl** p : {&focus_, &hover_, &capture_, &popup_, &defaultButton_}) {
    if (*p == control) *p = nullptr;
  }
  control->focused_ = control->hovered_ = control->pressed_ = false;
  control->SetParent(nullptr);
  if (destroy) delete control;
  Invalidate();
}

}  // namespace Lx

namespace Lx {

// Null clears the focus. The control that loses it also loses its pressed state.
void CWindow::SetFocus(CControl* control) {
  if (control == focus_) return;
  if (focus_) focus_->focused_ = focus_->pressed_ = false;
  focus_ = control;
  if (focus_) {
    focus_->focused_ = true;
    ScrollIntoView(focus_);
  }
  Invalidate();
}

void CWindow::FocusControl(CControl* control) {
  if (control != focus_) MoveFocus(control);
}

void CWindow::SetDefaultButton(CControl* control) {
  defaultButton_ = control;
  Invalidate();
}

std::vector<CControl*> CWindow::FocusChain() const {
  // ReadingOrder is virtual, so a window that overrides it changes the Tab order too.
  std::vector<CControl*> chain = ReadingOrder();
  std::erase_if(chain, [](const CControl* c) { return !c->IsFocusable(); });
  return chain;
}

std::vector<CControl*> CWindow::ReadingOrder() const {
  std::vector<CControl*> order;
  for (CControl* c : children_) {
    if (c->IsVisible()) order.push_back(c);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const CControl* a, const CControl* b) { return a->GetRect().y < b->GetRect().y; });
  std::vector<CControl*> chain;
  for (size_t start = 0; start < order.size();) {
    const Rect& first = order[start]->GetRect();
    // The row's extent comes from its first control alone, so a run of staggered controls cannot
    // stretch it. With y 10 and height 24 it ends at 34: a control at y 20 joins with height 20
    // (middle 30) but not with height 30 (middle 35). A height of 0 counts as 1, and 64 bits keep
    // the sum from overflowing.
    const int64_t rowBottom = int64_t{first.y} + std::max(first.height, 1);
    size_t end = start + 1;
    while (end < order.size()) {
      const Rect& r = order[end]->GetRect();
      if (int64_t{r.y} + r.height / 2 >= rowBottom) break;
      ++end;
    }
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(start),
                     order.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const CControl* a, const CControl* b) { return a->GetRect().x < b->GetRect().x; });
    chain.insert(chain.end(), order.begin() + static_cast<std::ptrdiff_t>(start),
                 order.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
  }
  return chain;
}

AccessibleInfo CWindow::Describe() const {
  AccessibleInfo info = CControl::Describe();
  info.role = isDialog_ ? AccessibleRole::Dialog : AccessibleRole::Window;
  if (info.name.empty()) info.name = title_;
  info.states &= ~AccessibleState::Focusable;
  return info;
}

namespace {

// How far a label may stand from the control it names.
constexpr int32_t kLabelReachLeft = 400;
constexpr int32_t kLabelReachAbove = 32;

// Not symmetric: the middle of `a` must fall within the height of `b`.
bool LevelWith(const Rect& a, const Rect& b) {
  const int32_t middle = a.y + a.height / 2;
  return middle >= b.y && middle < b.y + std::max(b.height, 1);
}

}  // namespace

const CControl* CWindow::LabelBefore(const CControl& control) const {
  const Rect& r = control.GetRect();
  const CControl* left = nullptr;
  const CControl* above = nullptr;
  for (const CControl* c : children_) {
    if (c == &control || !c->IsVisible()) continue;
    const AccessibleInfo info = c->Describe();
    if (info.role != AccessibleRole::Label || NameFromLabel(info.name).empty()) continue;
    const Rect& l = c->GetRect();
    // An overlap of up to 2 is tolerated: a label ending at 110 still stands left of a control at
    // 108.
    if (l.x + l.width <= r.x + 2 && r.x - (l.x + l.width) <= kLabelReachLeft && LevelWith(l, r)) {
      // The nearest label wins, meaning the largest x here and the largest y for those above.
      if (!left || l.x > left->GetRect().x) left = c;
    } else if (l.y + l.height <= r.y + 2 && r.y - (l.y + l.height) <= kLabelReachAbove &&
               l.x < r.x + r.width && r.x < l.x + l.width) {
      if (!above || l.y > above->GetRect().y) above = c;
    }
  }
  // A label names the next control only: another control between them on
  // the row takes the name itself.
  if (left) {
    const int32_t from = left->GetRect().x + left->GetRect().width;
    for (const CControl* c : children_) {
      if (c == &control || c == left || !c->IsVisible() || !c->IsHitTestable()) continue;
      const Rect& o = c->GetRect();
      // Gives up altogether, without falling back to a label above.
      if (o.x >= from && o.x + o.width <= r.x + 2 && LevelWith(o, r)) return nullptr;
    }
  }
  return left ? left : above;
}

AccessibleInfo CWindow::DescribeChild(const CControl& control) const {
  AccessibleInfo info = control.Describe();
  // Labels and status bars keep an empty name and do not borrow a neighbour's text.
  if (info.name.empty() && info.role != AccessibleRole::Label && info.role != AccessibleRole::StatusBar) {
    if (const CControl* label = LabelBefore(control)) info.name = NameFromLabel(label->Describe().name);
  }
  if (&control == defaultButton_) info.states |= AccessibleState::Default;
  // Rectangles are stored unscrolled: y 700 with a scroll of 200 is reported as 500. LabelBefore
  // compares stored rectangles, so scrolling does not affect it.
  info.rect.x -= scroll_.x;
  info.rect.y -= scroll_.y;
  return info;
}

void CWindow::Announce(const std::string& text) {
  if (impl_ && !text.empty()) impl_->Announce(text);
}

}  // namespace Lx
