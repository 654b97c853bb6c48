// SPDX-License-Identifier: GPL-3.0-or-later
// Static text of one or more lines ("\n"-separated), wrapped at spaces to
// the label's width only when `wrap` is set. Labels are not hit-testable:
// the mouse and the focus pass through them, except a label that `scrolls`
// while its text is taller than it is.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lx/control.h"

namespace Lx {

// Breaks `line` at spaces into lines, the first at most `firstRoom` wide and
// the others `restRoom`, as `width` measures them; a word wider than a line
// stays whole, and the line's leading blanks stay at the start of the first.
std::vector<std::string> WrapAtSpaces(const std::string& line,
                                      const std::function<int32_t(const std::string&)>& width,
                                      int32_t firstRoom, int32_t restRoom);

enum class Align : int32_t { Left = 0, Center = 1, Right = 2 };

class CLabel : public CControl {
 public:
  explicit CLabel(std::string text);

  void Paint(CCanvas& canvas) override;
  void OnEvent(Event& e) override;
  bool IsHitTestable() const override { return Overflows(); }
  // A label is named by its text; `role` tells what it is to assistive
  // technology (a status line, an alert that names a fault).
  AccessibleInfo Describe() const override;
  std::string AccessibleText() const override { return text_; }
  AccessibleRole role = AccessibleRole::Label;

  // Repaints only when the text changed.
  void SetText(const std::string& text);
  const std::string& Text() const { return text_; }
  void SetTextColor(Color c);
  // Below 1 means 12.
  void SetFontSize(int32_t size);
  int32_t FontSize() const { return fontSize_; }

  // Plain fields: write them, then Invalidate.
  std::string fontFamily = "system";
  Color background{0, 0, 0, 0};  // alpha 0: no background
  Align align = Align::Left;
  bool bold = false;
  bool italic = false;
  // Breaks lines at spaces so they fit the width (a longer word stays whole).
  bool wrap = false;
  // Text taller than the label is never cut: the label shows the whole
  // lines that fit with a scroll bar at its right edge, and the wheel,
  // clicks on the bar and (once focused) the arrow, page, Home and End
  // keys move through the rest. New text starts at its first line.
  bool scrolls = false;

  // As of the last Paint: the lines the text took, how many fit, and the
  // first one shown (0 unless the label scrolls).
  int32_t LineCount() const { return lineCount_; }
  int32_t VisibleLines() const { return visibleLines_; }
  int32_t FirstLine() const { return firstLine_; }
  bool Overflows() const { return scrolls && lineCount_ > visibleLines_; }
  // Clamped to the lines there are; repaints when it moved.
  void ScrollTo(int32_t firstLine);

  // Width of the scroll bar strip the text keeps clear of.
  static constexpr int32_t kScrollBarWidth = 10;

 private:
  Color TextColor();
  std::vector<std::string> WrapLines(CCanvas& canvas, int32_t width) const;
  int32_t MaxFirstLine() const { return std::max(lineCount_ - visibleLines_, 0); }
  Rect ThumbRect() const;

  std::string text_;
  Color textColor_{30, 30, 30, 255};
  int32_t fontSize_ = 13;
  bool textColorSet_ = false;
  int32_t lineCount_ = 0;
  int32_t visibleLines_ = 0;
  int32_t firstLine_ = 0;
};

}  // namespace Lx
