// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/text_model.h"

#include <algorithm>

#include "lx/utf8.h"

namespace Lx {

// Caret, anchor and length count characters while the buffer holds bytes, so each edit turns
// positions into byte offsets by walking the text from its start. Between calls, length_ matches
// the character count of text_, and caret_ and anchor_ lie in 0..length_. Insert and DeleteRange
// adjust length_ by what they change, while SetText counts afresh.
int32_t TextModel::Clamp(int32_t pos) const { return std::clamp(pos, 0, length_); }

int32_t TextModel::SelectionStart() const { return std::min(anchor_, caret_); }
int32_t TextModel::SelectionEnd() const { return std::max(anchor_, caret_); }

std::string TextModel::SelectedText() const {
  const size_t a = Utf8ByteOffset(text_, SelectionStart());
  const size_t b = Utf8ByteOffset(text_, SelectionEnd());
  return text_.substr(a, b - a);
}

void TextModel::SetText(const std::string& text) {
  std::string copy = text;  // `text` may be our own buffer
  // Runs before the assignment, so the old bytes are overwritten while text_ still holds them.
  Wipe();
  text_ = std::move(copy);
  length_ = Utf8Length(text_);
  caret_ = anchor_ = length_;
}

void TextModel::SetSelection(int32_t anchor, int32_t caret) {
  anchor_ = Clamp(anchor);
  caret_ = Clamp(caret);
}

void TextModel::MoveCaret(int32_t to, bool extend) {
  caret_ = Clamp(to);
  if (!extend) anchor_ = caret_;
}

bool TextModel::Insert(const std::string& piece, int32_t maxLength) {
  if (piece.empty()) return false;
  // The selection goes first, since its characters free room. With "abcd", "bc" selected and a
  // limit of 4, inserting "xyz" has room for 2 and gives "axyd".
  bool changed = DeleteSelection();
  std::string cut = piece;
  int32_t count = Utf8Length(piece);
  if (maxLength > 0) {
    const int32_t room = maxLength - length_;
    if (room < 1) return changed;
    if (count > room) {
      cut = Utf8Prefix(piece, room);
      count = room;
    }
  }
  text_.insert(Utf8ByteOffset(text_, caret_), cut);
  length_ += count;
  caret_ = anchor_ = caret_ + count;
  return true;
}

bool TextModel::DeleteRange(int32_t a, int32_t b) {
  const int32_t lo = Clamp(std::min(a, b));
  const int32_t hi = Clamp(std::max(a, b));
  // Set before the early return, so even an empty range collapses the selection.
  caret_ = anchor_ = lo;
  if (lo == hi) return false;
  const size_t from = Utf8ByteOffset(text_, lo);
  const size_t to = Utf8ByteOffset(text_, hi);
  // Overwrite what leaves the buffer: edits hold PINs and passwords.
  std::fill(text_.begin() + static_cast<std::ptrdiff_t>(from),
            text_.begin() + static_cast<std::ptrdiff_t>(to), '\0');
  text_.erase(from, to - from);
  length_ -= hi - lo;
  return true;
}

bool TextModel::IsWordChar(int32_t index) const {
  // `index` must be below length_. A multi-byte character is judged by its lead byte, so it counts
  // as a word character.
  const auto c = static_cast<unsigned char>(text_[Utf8ByteOffset(text_, index)]);
  return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int32_t TextModel::PrevWordStart(int32_t from) const {
  int32_t p = Clamp(from);
  while (p > 0 && !IsWordChar(p - 1)) --p;
  while (p > 0 && IsWordChar(p - 1)) --p;
  return p;
}

int32_t TextModel::NextWordEnd(int32_t from) const {
  int32_t p = Clamp(from);
  while (p < length_ && !IsWordChar(p)) ++p;
  while (p < length_ && IsWordChar(p)) ++p;
  return p;
}

void TextModel::Wipe() {
  std::fill(text_.begin(), text_.end(), '\0');
  text_.clear();
  length_ = caret_ = anchor_ = 0;
}

}  // namespace Lx
