#include "lx/label.h"
namespace Lx {
CLabel::CLabel(std::string text) : text_(std::move(text)) { rect_ = {0, 0, 140, 20}; }
void CLabel::Paint(CCanvas&) {}
void CLabel::SetText(const std::string& t) { text_ = t; Invalidate(); }
void CLabel::SetTextColor(Color c) { textColor_ = c; textColorSet_ = true; Invalidate(); }
void CLabel::SetFontSize(int32_t s) { fontSize_ = s < 1 ? 12 : s; Invalidate(); }
}  // namespace Lx
