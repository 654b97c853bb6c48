// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/label.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Lx {
namespace {

// Lays out, draws and scrolls a block of text that the user cannot edit. Layout happens in Paint:
// it splits and wraps the text, counts the lines and how many fit, and clamps the first line
// shown. Overflows, ThumbRect and the scrolling in OnEvent read those counts, so between paints
// they work with the layout last drawn. The setters and ScrollTo only change state and call
// Invalidate.
constexpr Color kDarkText{30, 30, 30, 255};
constexpr Color kLightText{235, 238, 244, 255};
constexpr Color kDisabledOnLight{150, 150, 155, 255};
constexpr Color kDisabledOnDark{140, 144, 152, 255};
constexpr double kLightTextBelowLuma = 140.0;
constexpr int32_t kFallbackFontSize = 12;
// The scroll bar of a label that scrolls, as the list view's.
constexpr Color kScrollTrack{238, 238, 238, 255};
constexpr Color kScrollThumb{170, 170, 170, 255};
constexpr Color kFocusRing{0, 120, 215, 255};
constexpr int32_t kMinThumb = 8;
constexpr int32_t kWheelNotch = 120;

// Lines at each "\n", one trailing "\r" removed; empty lines count.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\r\n\nb" gives "a", "" and "b". The last piece is pushed before the loop ends, so a final
  // newline adds an empty line and empty text gives one empty line.
  while (true) {
    const size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

CLabel::CLabel(std::string text) : text_(std::move(text)) { rect_ = {0, 0, 140, 20}; }

void CLabel::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  // A scroll position in the old text means nothing in the new one. The line counts stay as they
  // were until Paint lays the text out.
  firstLine_ = 0;
  Invalidate();
}

void CLabel::SetTextColor(Color c) {
  textColor_ = c;
  textColorSet_ = true;
  Invalidate();
}

void CLabel::SetFontSize(int32_t size) {
  // Paint divides by a line height that can fall back to fontSize_, so the size must stay at 1 or
  // more.
  fontSize_ = size < 1 ? kFallbackFontSize : size;
  Invalidate();
}

Color CLabel::TextColor() {
  Color c = textColor_;
  if (!textColorSet_) {
    // Without a colour of its own the text contrasts with what lies under it: the label's own
    // background first, then GetBackgroundColor(). A luma just under 140 gives light text, 140
    // itself dark text.
    const Color under = background.a != 0 ? background : GetBackgroundColor();
    if (under.a == 0) {
      c = kDarkText;
    } else {
      c = Luma(under) < kLightTextBelowLuma ? kLightText : kDarkText;
    }
  }
  if (!enabled_) {
    c = (c.a == 0 || Luma(c) >= kLightTextBelowLuma) ? kDisabledOnLight : kDisabledOnDark;
  }
  return c;
}

// Fills each line with as many words as fit. If every character measures 1 and both rooms are 5,
// "aa bb cc" gives "aa bb" (exactly 5 still fits) and "cc".
std::vector<std::string> WrapAtSpaces(const std::string& line,
                                      const std::function<int32_t(const std::string&)>& width,
                                      int32_t firstRoom, int32_t restRoom) {
  const size_t lead = std::min(line.find_first_not_of(' '), line.size());
  std::vector<std::string> lines;
  std::string current = line.substr(0, lead);
  bool empty = true;  // `current` holds no word yet
  // The `<=` gives an empty line one pass, so the result holds at least one line. Blanks beyond
  // the separator come through as empty words and so are kept.
  for (size_t at = lead; at <= line.size();) {
    const size_t space = std::min(line.find(' ', at), line.size());
    const std::string word = line.substr(at, space - at);
    const std::string longer = empty ? current + word : current + " " + word;
    // Testing `empty` first lets a word that is too wide by itself stay on its line. `firstRoom`
    // applies until the first break is made.
    if (!empty && width(longer) > (lines.empty() ? firstRoom : restRoom)) {
      lines.push_back(current);
      current = word;
    } else {
      current = longer;
    }
    empty = false;
    at = space + 1;
  }
  lines.push_back(current);
  return lines;
}

std::vector<std::string> CLabel::WrapLines(CCanvas& canvas, int32_t width) const {
  std::vector<std::string> lines = SplitLines(text_);
  if (!wrap) return lines;
  const auto measure = [&](const std::string& text) {
    return canvas.MeasureText(text, fontFamily, fontSize_, bold, italic).width;
  };
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    for (std::string& part : WrapAtSpaces(line, measure, width, width)) wrapped.push_back(std::move(part));
  }
  return wrapped;
}

void CLabel::Paint(CCanvas& canvas) {
  if (background.a != 0) canvas.FillRect(rect_, background);
  if (text_.empty()) {
    lineCount_ = visibleLines_ = firstLine_ = 0;
    return;
  }
  const auto heightOf = [&](const std::vector<std::string>& lines) {
    int32_t height = 0;
    for (const std::string& line : lines) {
      if (line.empty()) continue;
      height = std::max(height, canvas.MeasureText(line, fontFamily, fontSize_, bold, italic).height);
    }
    // Text with only empty lines has nothing to measure; the font size stands in and keeps the
    // divisor in `fitting` above zero.
    return height < 1 ? fontSize_ : height;
  };
  int32_t textWidth = rect_.width;
  std::vector<std::string> lines = WrapLines(canvas, textWidth);
  int32_t lineHeight = heightOf(lines);
  const auto fitting = [&] { return std::max(rect_.height / lineHeight, 1); };
  // Decided from the wrap at full width and not revisited after the narrower one. A height of 60
  // with lines of 20 fits 3, so a fourth line brings the bar.
  const bool bar = scrolls && static_cast<int32_t>(lines.size()) > fitting();
  if (bar) {
    // The text moves aside for the bar, which may take it to more lines.
    textWidth -= kScrollBarWidth + 2;
    lines = WrapLines(canvas, textWidth);
    lineHeight = heightOf(lines);
  }
  lineCount_ = static_cast<int32_t>(lines.size());
  // Without a bar every line counts as visible, which makes MaxFirstLine() 0 and Overflows()
  // false.
  visibleLines_ = bar ? std::min(fitting(), lineCount_) : lineCount_;
  // Has to come after both counts, since MaxFirstLine() is their difference; a taller label or a
  // shorter text can lower it.
  firstLine_ = std::clamp(firstLine_, 0, MaxFirstLine());

  const Color color = TextColor();
  // Spare height is split above and below: two lines of 20 in a height of 50 start 5 pixels down.
  // Text taller than the label starts at its top.
  const int32_t spare = rect_.height - visibleLines_ * lineHeight;
  int32_t y = rect_.y + (spare > 1 ? spare / 2 : 0);
  for (int32_t i = firstLine_; i < firstLine_ + visibleLines_; ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    if (!line.empty()) {
      int32_t x = rect_.x;
      if (align != Align::Left) {
        const int32_t w = canvas.MeasureText(line, fontFamily, fontSize_, bold, italic).width;
        x = align == Align::Center ? rect_.x + (textWidth - w) / 2 : rect_.x + textWidth - w;
      }
      canvas.DrawText(line, {x, y}, color, fontFamily, fontSize_, bold, italic);
    }
    y += lineHeight;
  }
  if (bar) {
    canvas.FillRect({rect_.x + rect_.width - kScrollBarWidth, rect_.y, kScrollBarWidth, rect_.height},
                    kScrollTrack);
    canvas.FillRect(ThumbRect(), kScrollThumb);
    if (IsFocused()) canvas.DrawRect(rect_, kFocusRing, 1);
  }
}

Rect CLabel::ThumbRect() const {
  const int32_t count = std::max(lineCount_, 1);
  const int32_t height = std::max(rect_.height * visibleLines_ / count, kMinThumb);
  const int32_t travel = rect_.height - height;
  const int32_t top = MaxFirstLine() > 0 ? travel * firstLine_ / MaxFirstLine() : 0;
  return {rect_.x + rect_.width - kScrollBarWidth + 2, rect_.y + top, kScrollBarWidth - 4, height};
}

AccessibleInfo CLabel::Describe() const {
  AccessibleInfo info = CControl::Describe();
  info.role = role;
  if (info.name.empty()) info.name = text_;
  info.states |= AccessibleState::ReadOnly;
  if (wrap || scrolls || text_.find('\n') != std::string::npos) info.states |= AccessibleState::MultiLine;
  return info;
}

void CLabel::ScrollTo(int32_t firstLine) {
  const int32_t to = std::clamp(firstLine, 0, MaxFirstLine());
  if (to == firstLine_) return;
  firstLine_ = to;
  Invalidate();
}

void CLabel::OnEvent(Event& e) {
  if (e.type == EventType::FocusGained || e.type == EventType::FocusLost) {
    Invalidate();
    return;
  }
  // When the text fits, the event stays unhandled.
  if (!Overflows()) return;
  // One line less than the view, so a line of the old page stays in sight.
  const int32_t page = std::max(visibleLines_ - 1, 1);
  switch (e.type) {
    case EventType::Wheel: {
      // Large values count in notches of 120, small ones as whole steps: 240 gives 2. A value of
      // 110 divides to 0 and is raised to one step below. Positive steps move towards the start.
      int32_t steps = std::abs(e.wheel) > 100 ? e.wheel / kWheelNotch : e.wheel;
      if (steps == 0) steps = e.wheel < 0 ? -1 : 1;
      ScrollTo(firstLine_ - steps);
      e.handled = true;
      break;
    }
    case EventType::ButtonDown:
    case EventType::DoubleClick: {
      if (e.button != MouseButton::Left || e.x < rect_.x + rect_.width - kScrollBarWidth) break;
      // A press above or below the thumb moves one page; on the thumb it moves nothing but still
      // counts as handled.
      const Rect thumb = ThumbRect();
      if (e.y < thumb.y)
        ScrollTo(firstLine_ - page);
      else if (e.y >= thumb.y + thumb.height)
        ScrollTo(firstLine_ + page);
      e.handled = true;
      break;
    }
    case EventType::KeyDown:
      switch (e.KeyCode()) {
        case Key::Up: ScrollTo(firstLine_ - 1); break;
        case Key::Down: ScrollTo(firstLine_ + 1); break;
        case Key::PageUp: ScrollTo(firstLine_ - page); break;
        case Key::PageDown: ScrollTo(firstLine_ + page); break;
        case Key::Home: ScrollTo(0); break;
        case Key::End: ScrollTo(MaxFirstLine()); break;
        // Returning here keeps other keys from being marked as handled.
        default: return;
      }
      e.handled = true;
      break;
    default: break;
  }
}

}  // namespace Lx
