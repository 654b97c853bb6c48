// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/window.h"

#include <algorithm>

#include "lx/button.h"
#include "lx/edit.h"
#include "lx/label.h"
#include "lx/platform.h"

namespace Lx {
namespace {

constexpr const char* kDefaultTitle = "LxWindow";
constexpr Rect kDefaultRect{0, 0, 800, 600};

}  // namespace

CWindow::CWindow() { rect_ = kDefaultRect; }

CWindow::~CWindow() {
  // The native window goes first, with its owner link cut, so no handler
  // reaches this half-destroyed object.
  impl_.reset();
  std::vector<CControl*> children;
  children.swap(children_);
  focus_ = hover_ = capture_ = popup_ = nullptr;
  for (CControl* c : children) delete c;
}

void CWindow::Invalidate() {
  if (impl_) impl_->InvalidateRect(nullptr);
}

bool CWindow::Create() {
  if (title_.empty()) title_ = kDefaultTitle;
  if (rect_.width < 1 || rect_.height < 1) rect_ = kDefaultRect;
  impl_.reset();
  if (const auto& make = CurrentPlatform().makeWindowImpl) impl_ = make();
  if (!impl_) return false;
  if (!impl_->Create(this, title_, {rect_.width, rect_.height})) {
    impl_.reset();
    return false;
  }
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

void CWindow::AddChild(CControl* control) {
  control->SetParent(this);
  children_.push_back(control);
  Invalidate();
}

void CWindow::RemoveControl(CControl* control, bool destroy) {
  auto it = std::find(children_.begin(), children_.end(), control);
  if (it == children_.end()) return;
  children_.erase(it);
  for (CControl** p : {&focus_, &hover_, &capture_, &popup_}) {
    if (*p == control) *p = nullptr;
  }
  control->SetParent(nullptr);
  if (destroy) delete control;
  Invalidate();
}

}  // namespace Lx
