// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/edit.h"

#include <algorithm>
#include <cstdlib>

#include "lx/utf8.h"

namespace Lx {
namespace {

// Maps routed mouse, key and character events to calls on model_, which holds text, caret and
// selection, and paints the outcome. Paint runs Layout, which measures the character boundaries
// into offsets_ and adjusts scroll_; the mouse code reads both to turn a pointer x into a text
// position, so it depends on the last paint. Text changes are reported through Notify, while caret
// and selection moves just repaint.
constexpr int32_t kTextInset = 8;  // text starts this far inside the frame
constexpr int32_t kMinInnerWidth = 8;
constexpr int32_t kFallbackCharWidth = 8;  // caret placement before the first paint
constexpr float kFrameRadius = 4.0f;
constexpr Color kDisabledFill{246, 246, 248, 255};
constexpr Color kDisabledBorder{205, 205, 205, 255};
constexpr Color kFill{255, 255, 255, 255};
constexpr Color kFocusBorder{0, 120, 215, 255};
constexpr Color kHoverBorder{150, 150, 150, 255};
constexpr Color kBorder{170, 170, 170, 255};
constexpr Color kPlaceholder{112, 112, 112, 255};  // 4.9:1 on white
constexpr Color kSelection{0, 120, 215, 90};
constexpr Color kText{20, 20, 20, 255};
constexpr Color kDisabledText{150, 150, 150, 255};
constexpr Color kCaret{30, 30, 30, 255};
constexpr const char* kFamily = "system";

bool AcceptedInDigitsMode(uint16_t cp) {
  return (cp >= '0' && cp <= '9') || cp == ',' || cp == '-' || cp == '.';
}

}  // namespace

CEdit::CEdit() { rect_ = {0, 0, 200, 30}; }

CEdit::~CEdit() {
  model_.Wipe();
  std::fill(layoutText_.begin(), layoutText_.end(), '\0');
}

// The mask has as many asterisks as the text has characters, so boundary k in offsets_ is model
// position k in both modes: "1234" shows as "****".
std::string CEdit::DisplayText() const {
  if (password) return std::string(static_cast<size_t>(model_.Length()), '*');
  return model_.Text();
}

void CEdit::Notify() {
  Invalidate();
  // A handler that calls SetText changes the text and repaints, but inChange_ keeps it from being
  // called again from within itself. It runs from a copy so that it can replace onChange_ without
  // destroying the function being executed.
  if (onChange_ && !inChange_) {
    inChange_ = true;
    auto handler = onChange_;
    handler(model_.Text());
    inChange_ = false;
  }
}

void CEdit::SetText(const std::string& text) {
  model_.SetText(text);
  Notify();
}

void CEdit::ClearText() {
  if (model_.Length() == 0) return;
  model_.SetText("");
  Notify();
}

void CEdit::SelectAll() {
  model_.SetSelection(0, model_.Length());
  Invalidate();
}

void CEdit::SetSelectionRange(int32_t anchor, int32_t caret) {
  model_.SetSelection(anchor, caret);
  Invalidate();
}

// --- layout

void CEdit::Layout(CCanvas& canvas) {
  lineHeight_ = canvas.MeasureText("Ay", kFamily, fontSize, false, false).height;
  if (lineHeight_ < 1) lineHeight_ = fontSize;
  const std::string display = DisplayText();
  if (display != layoutText_ || offsets_.empty()) {
    std::fill(layoutText_.begin(), layoutText_.end(), '\0');
    layoutText_ = display;
    const int32_t n = Utf8Length(display);
    // n characters give n + 1 boundaries, from 0 before the first; even an empty text has one
    // entry. Each is the width of a whole prefix, so rounding does not add up along the text.
    offsets_.assign(1, 0);
    for (int32_t k = 1; k <= n; ++k) {
      offsets_.push_back(canvas.MeasureText(Utf8Prefix(display, k), kFamily, fontSize, false, false).width);
    }
  }
  const int32_t inner = std::max(rect_.width - 2 * kTextInset, kMinInnerWidth);
  const int32_t caretX = CaretOffset(model_.Caret());
  // Scrolls just far enough to keep the caret in view. With a width of 200, inner is 184: a caret
  // at 250 moves scroll_ from 0 to 66, and a caret then at 40 brings it back to 40.
  if (caretX - scroll_ > inner) scroll_ = caretX - inner;
  if (scroll_ > caretX) scroll_ = caretX;
  if (scroll_ < 0) scroll_ = 0;
}

int32_t CEdit::CaretOffset(int32_t pos) const {
  if (offsets_.empty()) return 0;
  return offsets_[static_cast<size_t>(std::clamp(pos, 0, static_cast<int32_t>(offsets_.size()) - 1))];
}

int32_t CEdit::PositionAt(int32_t x) const {
  const int32_t local = x - rect_.x + scroll_ - kTextInset;
  const bool valid =
      layoutText_ == DisplayText() && static_cast<int32_t>(offsets_.size()) == model_.Length() + 1;
  // The text has changed since the last paint, or there was none, so a fixed 8 pixels per
  // character stands in: local 30 gives 3, limited to the text's length.
  if (!valid) return std::clamp(local / kFallbackCharWidth, 0, model_.Length());
  int32_t best = 0;
  // Picks the nearest boundary: with offsets 0, 8, 16, 24, local 21 gives 3, while local 20 is a
  // tie and keeps the left one, 2.
  for (size_t k = 1; k < offsets_.size(); ++k) {
    if (std::abs(offsets_[k] - local) < std::abs(offsets_[static_cast<size_t>(best)] - local))
      best = static_cast<int32_t>(k);
  }
  return best;
}

// --- painting

void CEdit::PaintFrame(CCanvas& canvas) {
  Color fill = kFill, border = kBorder;
  if (!enabled_) {
    fill = kDisabledFill;
    border = kDisabledBorder;
  } else if (IsFocused()) {
    border = kFocusBorder;
  } else if (IsHovered()) {
    border = kHoverBorder;
  }
  canvas.FillRoundRect(rect_, fill, kFrameRadius);
  canvas.DrawRoundRect(rect_, border, kFrameRadius, IsFocused() ? 1.5f : 1.0f);
}

void CEdit::Paint(CCanvas& canvas) {
  PaintFrame(canvas);
  Layout(canvas);
  // The x of boundary 0, to which selection and caret add their offsets. It has to be computed
  // after Layout, which may just have changed scroll_.
  const int32_t x0 = rect_.x + kTextInset - scroll_;
  const int32_t spare = rect_.height - lineHeight_;
  // Height 30 with a line of 17 leaves 13, so the text starts 6 down; with 5 or less to spare it
  // starts at 2.
  const int32_t y0 = spare > 5 ? rect_.y + spare / 2 : rect_.y + 2;
  canvas.Save();
  canvas.ClipRect({rect_.x + 2, rect_.y + 1, std::max(rect_.width - 4, 4), std::max(rect_.height - 2, 4)});
  if (layoutText_.empty() && !placeholder.empty()) {
    canvas.DrawText(placeholder, {x0, y0}, kPlaceholder, kFamily, fontSize, false, false);
  } else {
    if (model_.HasSelection()) {
      const int32_t a = CaretOffset(model_.SelectionStart());
      const int32_t b = CaretOffset(model_.SelectionEnd());
      canvas.FillRect({x0 + a, rect_.y + 3, std::max(b - a, 1), std::max(rect_.height - 6, 4)}, kSelection);
    }
    canvas.DrawText(layoutText_, {x0, y0}, enabled_ ? kText : kDisabledText, kFamily, fontSize, false, false);
  }
  // Outside the branch above, so the caret also shows over the placeholder.
  if (IsFocused() && caretVisible) {
    const int32_t cx = x0 + CaretOffset(model_.Caret());
    canvas.DrawLine({cx, rect_.y + 4}, {cx, rect_.y + rect_.height - 4}, kCaret, 1.0f);
  }
  canvas.Restore();
}

// --- events

void CEdit::OnEvent(Event& e) {
  switch (e.type) {
    case EventType::MouseMove:
    case EventType::ButtonDown:
    case EventType::ButtonUp:
    case EventType::DoubleClick: OnMouse(e); break;
    case EventType::KeyDown: OnKey(e); break;
    case EventType::Char: OnCharacter(e); break;
    case EventType::FocusGained:
      e.handled = true;
      Invalidate();
      break;
    case EventType::FocusLost:
      e.handled = true;
      // The button-up may go elsewhere once focus is gone; a drag left open would go on selecting
      // with later moves.
      selecting_ = false;
      Invalidate();
      break;
    default: break;
  }
}

void CEdit::OnMouse(Event& e) {
  const bool inside = rect_.Contains(e.x, e.y);
  const bool left = e.button == MouseButton::Left;
  switch (e.type) {
    case EventType::MouseMove: {
      bool repaint = false;
      // Not tested against inside: a drag that leaves the entry goes on selecting, and PositionAt
      // limits it to the text.
      if (selecting_) {
        e.handled = true;
        const int32_t before = model_.Caret();
        model_.MoveCaret(PositionAt(e.x), true);
        repaint = before != model_.Caret();
      }
      if (repaint) Invalidate();
      break;
    }
    case EventType::ButtonDown:
      if (!left || !inside) break;
      e.handled = true;
      selecting_ = true;
      model_.MoveCaret(PositionAt(e.x), false);
      Invalidate();
      break;
    case EventType::ButtonUp:
      if (selecting_) {
        selecting_ = false;
        e.handled = true;
      }
      break;
    case EventType::DoubleClick: {
      if (!left || !inside) break;
      e.handled = true;
      const int32_t at = PositionAt(e.x);
      model_.SetSelection(model_.PrevWordStart(at), model_.NextWordEnd(at));
      Invalidate();
      break;
    }
    default: break;
  }
}

void CEdit::OnKey(Event& e) {
  const Key key = e.KeyCode();
  switch (key) {
    case Key::Enter:
      // Without a handler Enter stays unhandled, so the window can still act on it.
      if (onEnter_) {
        e.handled = true;
        auto handler = onEnter_;
        handler(model_.Text());
      }
      return;
    case Key::Backspace:
      e.handled = true;
      OnBackspace(e.Has(Mod::Control));
      return;
    case Key::Delete:
      e.handled = true;
      OnDelete(e.Has(Mod::Control));
      return;
    case Key::Left:
    case Key::Right:
    case Key::Home:
    case Key::End:
    case Key::Up:
    case Key::Down:
    case Key::PageUp:
    case Key::PageDown:
      e.handled = true;
      OnCaretKey(key, e.modifiers);
      return;
    default: return;
  }
}

void CEdit::OnCaretKey(Key key, uint32_t mods) {
  const bool word = (mods & Mod::Control) != 0;
  const int32_t caret = model_.Caret();
  int32_t to = caret;
  switch (key) {
    // Word moves begin one character away, so a caret already on a word boundary still moves. Left
    // at 0 asks for -1, which the model has to accept.
    case Key::Left: to = word ? model_.PrevWordStart(caret - 1) : caret - 1; break;
    case Key::Right: to = word ? model_.NextWordEnd(caret + 1) : caret + 1; break;
    case Key::Home:
    case Key::Up:
    case Key::PageUp: to = 0; break;
    case Key::End:
    case Key::Down:
    case Key::PageDown: to = model_.Length(); break;
    default: break;
  }
  model_.MoveCaret(to, (mods & Mod::Shift) != 0);
  Invalidate();
}

void CEdit::OnBackspace(bool word) {
  if (readOnly) return;
  bool changed = false;
  // A selection goes as a whole, with or without Control. Otherwise caret 3 deletes from 2 to 3,
  // and at 0 the handler is not called.
  if (model_.HasSelection()) {
    changed = model_.DeleteSelection();
  } else if (model_.Caret() > 0) {
    const int32_t c = model_.Caret();
    changed = model_.DeleteRange(word ? model_.PrevWordStart(c - 1) : c - 1, c);
  }
  if (changed) Notify();
}

void CEdit::OnDelete(bool word) {
  if (readOnly) return;
  bool changed = false;
  if (model_.HasSelection()) {
    changed = model_.DeleteSelection();
  } else if (model_.Caret() < model_.Length()) {
    const int32_t c = model_.Caret();
    changed = model_.DeleteRange(c, word ? model_.NextWordEnd(c + 1) : c + 1);
  }
  if (changed) Notify();
}

void CEdit::OnCharacter(Event& e) {
  const uint16_t cp = e.key;
  if (e.Has(Mod::Control)) {
    if (cp == 'a' || cp == 'A') {
      e.handled = true;
      SelectAll();
    }
    return;
  }
  if (cp < 32 || cp == 127) return;
  // Set before the checks below, so a character refused by readOnly or digitsOnly does not go on
  // to the window.
  e.handled = true;
  if (readOnly) return;
  if (digitsOnly && !AcceptedInDigitsMode(cp)) return;
  const std::string piece = Utf8Encode(cp);
  if (model_.Insert(piece, maxLength)) {
    Notify();
  } else {
    Invalidate();
  }
}

AccessibleInfo CEdit::Describe() const {
  AccessibleInfo info = CControl::Describe();
  info.role = password ? AccessibleRole::PasswordEntry : AccessibleRole::TextEntry;
  if (info.description.empty()) info.description = placeholder;
  info.states |= readOnly ? AccessibleState::ReadOnly : AccessibleState::Editable;
  if (onEnter_) info.actions = {AccessibleAction::Activate};
  return info;
}

bool CEdit::DoAccessibleAction(AccessibleAction action) {
  if (action != AccessibleAction::Activate || !onEnter_ || !enabled_) return false;
  auto handler = onEnter_;
  handler(model_.Text());
  return true;
}

std::string CEdit::AccessibleText() const { return password ? std::string() : model_.Text(); }

// AccessibleText is empty for a password, and 0 is the one offset that fits an empty text; the
// real caret would hint at the length.
int32_t CEdit::AccessibleCaret() const { return password ? 0 : model_.Caret(); }

bool CEdit::SetAccessibleText(const std::string& text) {
  if (readOnly || !enabled_) return false;
  // SetText applies no limit, so the text is cut here: with maxLength 4, "123456" becomes "1234".
  SetText(maxLength > 0 && Utf8Length(text) > maxLength ? Utf8Prefix(text, maxLength) : text);
  return true;
}

}  // namespace Lx
