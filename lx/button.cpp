#include "lx/button.h"
namespace Lx {
CButton::CButton(std::string caption) : caption_(std::move(caption)), styles_(DefaultStyleSet()) {
    rect_ = {0, 0, 100, 32};
}
void CButton::Paint(CCanvas&) {}
void CButton::OnEvent(Event&) {}
void CButton::SetText(const std::string& c) { caption_ = c; Invalidate(); }
void CButton::SetStyle(const std::string&) {}
void CButton::SetHoverStyle(const std::string&) {}
}  // namespace Lx
