// SPDX-License-Identifier: GPL-3.0-or-later
// The editing state of a single-line edit: UTF-8 text, caret and anchor
// (the selection runs between them), all positions counted in characters.
// Pure logic, no drawing: the edit control paints what this holds.
#pragma once

#include <cstdint>
#include <string>

namespace Lx {

class TextModel {
 public:
  const std::string& Text() const { return text_; }
  int32_t Length() const { return length_; }
  int32_t Caret() const { return caret_; }
  int32_t Anchor() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  int32_t SelectionStart() const;
  int32_t SelectionEnd() const;
  std::string SelectedText() const;

  // Replaces the text; caret and anchor go to its end.
  void SetText(const std::string& text);
  // Both clamped to 0..length.
  void SetSelection(int32_t anchor, int32_t caret);
  // Moves the caret (clamped); the anchor follows unless `extend`.
  void MoveCaret(int32_t to, bool extend);

  // Replaces the selection with `piece`, cut to the room left under
  // `maxLength` (0: no limit). Returns whether the text changed.
  bool Insert(const std::string& piece, int32_t maxLength);
  // Removes characters between the bounds (any order, clamped); caret and
  // anchor go to the lower bound. Returns whether the text changed.
  bool DeleteRange(int32_t a, int32_t b);
  bool DeleteSelection() { return DeleteRange(anchor_, caret_); }

  // Word characters: ASCII letters and digits, '_', and bytes >= 0x80.
  int32_t PrevWordStart(int32_t from) const;
  int32_t NextWordEnd(int32_t from) const;

  // Overwrites the text's bytes before dropping them (used for PINs).
  void Wipe();

 private:
  bool IsWordChar(int32_t index) const;
  int32_t Clamp(int32_t pos) const;

  std::string text_;
  int32_t length_ = 0;
  int32_t caret_ = 0;
  int32_t anchor_ = 0;
};

}  // namespace Lx
