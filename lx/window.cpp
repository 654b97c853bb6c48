#include "lx/window.h"

namespace Lx {

CWindow::CWindow() { rect_ = {0, 0, 800, 600}; }
CWindow::~CWindow() {
    impl_.reset();
    for (CControl* c : children_) delete c;
}
void CWindow::Invalidate() {}
bool CWindow::Create() { return false; }
void CWindow::Show() {}
void CWindow::Center() {}
void CWindow::Close() {}
void CWindow::SetResizable(bool) {}
void CWindow::SetMinSize(Size) {}
void CWindow::SetMaxSize(Size) {}
void CWindow::SetTitle(const std::string& t) { title_ = t; }
void CWindow::SetBackgroundColor(Color c) { background_ = c; }
bool CWindow::SetTimer(uint32_t, uint32_t) { return false; }
void CWindow::KillTimer(uint32_t) {}
CButton* CWindow::CreateButton(const std::string&, const Rect&) { return nullptr; }
CLabel* CWindow::CreateLabel(const std::string&, const Rect&) { return nullptr; }
CEdit* CWindow::CreateEdit(const std::string&, const Rect&) { return nullptr; }
void CWindow::RemoveControl(CControl*, bool) {}
void CWindow::RouteEvent(Event&) {}
void CWindow::PaintWindow(CCanvas&) {}
void CWindow::SizeChanged(Size) {}
void CWindow::AddChild(CControl* c) { c->SetParent(this); children_.push_back(c); }

}  // namespace Lx
