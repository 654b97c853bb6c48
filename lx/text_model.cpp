#include "lx/text_model.h"
namespace Lx {
int32_t TextModel::SelectionStart() const { return 0; }
int32_t TextModel::SelectionEnd() const { return 0; }
std::string TextModel::SelectedText() const { return {}; }
void TextModel::SetText(const std::string& t) { text_ = t; }
void TextModel::SetSelection(int32_t, int32_t) {}
void TextModel::MoveCaret(int32_t, bool) {}
bool TextModel::Insert(const std::string&, int32_t) { return false; }
bool TextModel::DeleteRange(int32_t, int32_t) { return false; }
int32_t TextModel::PrevWordStart(int32_t) const { return 0; }
int32_t TextModel::NextWordEnd(int32_t) const { return 0; }
void TextModel::Wipe() {}
}  // namespace Lx
