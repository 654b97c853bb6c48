// SPDX-License-Identifier: GPL-3.0-or-later
// Single-line text entry: caret, selection by keyboard and mouse, grey
// placeholder, optional password mask (one asterisk per character), an
// optional character limit, and handlers for every change and for Enter.
// No clipboard. Editing rules live in TextModel; this class maps events to
// them and paints the result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lx/control.h"
#include "lx/text_model.h"

namespace Lx {

class CEdit : public CControl {
 public:
  CEdit();
  ~CEdit() override;  // wipes the text (edits hold PINs)

  void Paint(CCanvas& canvas) override;
  void OnEvent(Event& e) override;

  // Caret and anchor to the end; notifies the change handler.
  void SetText(const std::string& text);
  const std::string& Text() const { return model_.Text(); }
  void ClearText();
  void SelectAll();
  void SetSelectionRange(int32_t anchor, int32_t caret);
  std::string SelectedText() const { return model_.SelectedText(); }
  const TextModel& Model() const { return model_; }

  template <class T>
  void OnEnter(T* obj, void (T::*fn)(const std::string&)) {
    onEnter_ = [obj, fn](const std::string& t) { (obj->*fn)(t); };
  }
  void OnEnter(std::function<void(const std::string&)> h) { onEnter_ = std::move(h); }
  template <class T>
  void OnChange(T* obj, void (T::*fn)(const std::string&)) {
    onChange_ = [obj, fn](const std::string& t) { (obj->*fn)(t); };
  }
  void OnChange(std::function<void(const std::string&)> h) { onChange_ = std::move(h); }

  // Plain fields: write them, then Invalidate.
  std::string placeholder;
  int32_t maxLength = 0;  // characters; 0 means no limit
  int32_t fontSize = 14;
  bool readOnly = false;
  bool password = false;
  bool digitsOnly = false;  // accepts only 0-9 , - .
  bool caretVisible = true;

  AccessibleInfo Describe() const override;
  bool DoAccessibleAction(AccessibleAction action) override;
  // A password entry's text is never told: empty.
  std::string AccessibleText() const override;
  int32_t AccessibleCaret() const override;
  bool SetAccessibleText(const std::string& text) override;

  int32_t Scroll() const { return scroll_; }
  // Text as drawn: the text, or asterisks in password mode.
  std::string DisplayText() const;

 private:
  void Notify();
  void Layout(CCanvas& canvas);
  int32_t CaretOffset(int32_t pos) const;
  int32_t PositionAt(int32_t x) const;
  void PaintFrame(CCanvas& canvas);
  void OnKey(Event& e);
  void OnCaretKey(Key key, uint32_t mods);
  void OnCharacter(Event& e);
  void OnBackspace(bool word);
  void OnDelete(bool word);
  void OnMouse(Event& e);

  TextModel model_;
  std::function<void(const std::string&)> onChange_;
  std::function<void(const std::string&)> onEnter_;
  int32_t scroll_ = 0;
  bool selecting_ = false;
  bool inChange_ = false;
  std::string layoutText_;
  std::vector<int32_t> offsets_;  // x of every character boundary
  int32_t lineHeight_ = 14;
};

}  // namespace Lx
