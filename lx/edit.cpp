#include "lx/edit.h"
namespace Lx {
CEdit::CEdit() { rect_ = {0, 0, 200, 30}; }
CEdit::~CEdit() {}
void CEdit::Paint(CCanvas&) {}
void CEdit::OnEvent(Event&) {}
void CEdit::SetText(const std::string& t) { model_.SetText(t); }
void CEdit::ClearText() {}
void CEdit::SelectAll() {}
void CEdit::SetSelectionRange(int32_t, int32_t) {}
std::string CEdit::DisplayText() const { return model_.Text(); }
}  // namespace Lx
