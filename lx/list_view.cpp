// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/list_view.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "lx/label.h"
#include "lx/utf8.h"
#include "lx/window.h"

namespace Lx {

namespace {

// Shows rows as plain lines, a table or cards, and lets the user scroll and select among them.
// topRow_ is the one scroll position: wheel, keys and thumb move it, and ClampTopRow brings it
// back into range. SpanOf and OffsetOf turn rows into pixels for painting, accessibility and the
// scroll bar. With wrapping on, row heights depend on wrapped_, which Paint fills through
// WrapRows; until then a row counts as one line. Clicks and keys go through SelectRow, then
// NotifySelection, then Invalidate.
constexpr Color kFocusRing{0, 120, 215, 255};

constexpr const char* kFont = "system";
constexpr int32_t kTextSize = 13;
constexpr int32_t kTextHeight = 14;  // nominal ink height of size-13 text
constexpr int32_t kTextLeft = 6;
constexpr int32_t kMissingColumnWidth = 150;
constexpr int32_t kSeparatorInset = 4;

constexpr int32_t kScrollTrackWidth = 12;
// Two pixels wider than the drawn track, so a press just left of it still takes the scroll bar.
constexpr int32_t kScrollHitWidth = 14;
constexpr int32_t kThumbMinHeight = 24;
constexpr Color kTrackColor{238, 238, 238, 255};
constexpr Color kThumbColor{170, 170, 170, 255};

// Mouse wheels report 120 per notch (the Windows convention); the backend
// reports whole steps.
constexpr int32_t kWheelNotch = 120;
// With three rows to a step, one wheel event moves the list by at most nine rows.
constexpr int32_t kWheelMaxSteps = 3;
constexpr int32_t kRowsPerWheelStep = 3;

// A wrapped row's further lines: closer than rows, and indented so they
// read as the same row.
constexpr int32_t kWrapLinePitch = 18;
constexpr int32_t kWrapIndent = 16;

// Taken off the width of each card whether or not the bar shows, so cards keep their width when it
// appears. The track uses 12 of these pixels.
constexpr int32_t kCardScrollBarGap = 14;
constexpr int32_t kAvatarMinSize = 18;
constexpr int32_t kCardTextGap = 10;
constexpr int32_t kCardTitleSize = 14;
constexpr int32_t kCardSmallSize = 12;
constexpr int32_t kCardLabelGap = 8;
constexpr int32_t kMinCardHeight = 16;
constexpr Color kCardHoverFill{246, 249, 255, 255};
constexpr Color kCardHoverBorder{140, 162, 202, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kBlack{0, 0, 0, 255};

constexpr std::array<Color, 8> kAvatarColors{{
    {16, 43, 94, 255},
    {22, 116, 184, 255},
    {20, 122, 98, 255},
    {163, 74, 27, 255},
    {112, 59, 142, 255},
    {157, 23, 43, 255},
    {0, 117, 143, 255},
    {192, 90, 0, 255},
}};

constexpr int32_t kValueMaxChars = 34;
constexpr int32_t kValueKeptChars = 31;

// Limited to the bytes left, so a character cut off at the end of the string does not reach past
// it. `i` must lie inside `s`.
size_t CharLength(const std::string& s, size_t i) {
  return std::min(Utf8CharBytes(static_cast<uint8_t>(s[i])), s.size() - i);
}

// The character at byte `i`, upper-cased when it is an ASCII letter or a
// Latin-1 small letter (U+00E0..U+00FE without the division sign U+00F7,
// two bytes C3 A0..C3 BE, whose capitals are 0x20 lower).
std::string UpperChar(const std::string& s, size_t i) {
  std::string c = s.substr(i, CharLength(s, i));
  if (c.size() == 1 && c[0] >= 'a' && c[0] <= 'z') {
    c[0] = static_cast<char>(c[0] - 'a' + 'A');
  } else if (c.size() == 2 && static_cast<uint8_t>(c[0]) == 0xC3) {
    const auto second = static_cast<uint8_t>(c[1]);
    // C3 A9 (é) becomes C3 89 (É). The range stops before C3 BF (ÿ), whose capital is not in
    // Latin-1.
    if (second >= 0xA0 && second <= 0xBE && second != 0xB7) c[1] = static_cast<char>(second - 0x20);
  }
  return c;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Turns a wheel value into -3 to 3 steps, keeping its sign: 240 gives 2, 600 gives 5 and is cut to
// 3, and 110 divides to 0 but still counts as 1. OnWheel filters out 0 beforehand, which would
// otherwise give 1.
int32_t WheelSteps(int32_t wheel) {
  int32_t steps = std::abs(wheel) > 100 ? wheel / kWheelNotch : wheel;
  if (steps == 0) steps = wheel < 0 ? -1 : 1;
  return std::clamp(steps, -kWheelMaxSteps, kWheelMaxSteps);
}

void DrawPlainText(CCanvas& canvas, const std::string& text, Point at, Color c, bool bold) {
  canvas.DrawText(text, at, c, kFont, kTextSize, bold, false);
}

}  // namespace

// Takes the first character and the one after the next space: "ana ruiz" gives "AR". Works in
// whole UTF-8 characters, so accented letters are not split. A title that is empty or all blanks
// gives no initials.
std::string CardInitials(const std::string& title) {
  size_t first = 0;
  while (first < title.size() && IsBlank(title[first])) ++first;
  if (first >= title.size()) return {};
  std::string initials = UpperChar(title, first);
  const size_t space = title.find(' ', first);
  // A space that ends the title starts no second word, so "ana " falls through to the single-word
  // case and gives "AN".
  if (space != std::string::npos && space + 1 < title.size()) {
    initials += UpperChar(title, space + 1);
  } else if (const size_t second = first + CharLength(title, first); second < title.size()) {
    // One word: its second character (after any leading blanks).
    initials += UpperChar(title, second);
  }
  return initials;
}

std::string CardValueText(const std::string& value) {
  if (value.empty()) return "(---)";
  // Lengths are in characters, not bytes. 34 characters pass unchanged; 35 become the first 31 and
  // three dots, which is 34 again.
  if (Utf8Length(value) <= kValueMaxChars) return value;
  return Utf8Prefix(value, kValueKeptChars) + "...";
}

CListView::CListView() { rect_ = Rect{0, 0, 300, 200}; }

AccessibleInfo CListView::Describe() const {
  AccessibleInfo info = CControl::Describe();
  info.role = AccessibleRole::List;
  info.states |= AccessibleState::ReadOnly;
  return info;
}

// An index outside the list gives a default-constructed record. The sub-items become the
// description, each led by its column title where there is one: "Size: 3, Date: May".
AccessibleInfo CListView::DescribeItem(int32_t index) const {
  AccessibleInfo info;
  if (index < 0 || index >= Count()) return info;
  const ListRow& row = rows_[static_cast<size_t>(index)];
  info.role = AccessibleRole::ListItem;
  info.name = row.text.empty() && mode_ == ListViewMode::Cards ? untitledCardText_ : row.text;
  for (size_t i = 0; i < row.subItems.size(); ++i) {
    if (!info.description.empty()) info.description += ", ";
    // Sub-item `i` belongs to column `i + 1`, because column 0 is the row's own text. The
    // conditional yields a temporary string, which the reference keeps alive for this pass.
    const std::string& column = i + 1 < columns_.size() ? columns_[i + 1] : std::string();
    info.description += column.empty() ? row.subItems[i] : column + ": " + row.subItems[i];
  }
  info.states = AccessibleState::Selectable | AccessibleState::Visible;
  if (!row.dimmed) info.states |= AccessibleState::Enabled | AccessibleState::Sensitive;
  if (std::find(selection_.begin(), selection_.end(), index) != selection_.end())
    info.states |= AccessibleState::Selected;
  if (index == current_ && IsFocused()) info.states |= AccessibleState::Focused;
  const int32_t shown = index - topRow_;
  // The extra row lets in one that is cut at the bottom edge: a view of 90 holds four rows of 20
  // and part of a fifth. Rows outside lose the Visible state set above and get no rectangle.
  if (shown >= 0 && shown < VisibleRows() + 1)
    info.rect = {rect_.x, ContentTop() + OffsetOf(index), rect_.width, SpanOf(index)};
  else
    info.states &= ~AccessibleState::Visible;
  info.actions = {AccessibleAction::Activate};
  return info;
}

// Takes the same path as a selection made by the program, so it also scrolls and notifies. A
// disabled list refuses, and so does -1, which SetSelection itself would accept.
bool CListView::SelectAccessibleItem(int32_t index) {
  if (index < 0 || index >= Count() || !enabled_) return false;
  SetSelection(index);
  return true;
}

CListView* CWindow::CreateListView(const Rect& r) {
  auto* list = new CListView();
  list->SetRect(r);
  return AddControl(list);
}

// ---- settings ---------------------------------------------------------------

void CListView::SetViewMode(ListViewMode mode) {
  mode_ = mode;
  topRow_ = 0;
  // Rows of the two kinds differ in height, so this must follow the change of mode_; CardHeight()
  // also depends on the columns and the card settings.
  rowHeight_ = mode_ == ListViewMode::Cards ? CardHeight() : kDefaultRowHeight;
  Invalidate();
}

// Widths are only added here: a new column without one gets 150 pixels, and existing widths stay
// even when there are fewer titles. In card mode the number of columns sets the card height, so
// the scroll range is checked again.
void CListView::SetColumns(std::vector<std::string> titles) {
  columns_ = std::move(titles);
  while (columnWidths_.size() < columns_.size()) columnWidths_.push_back(kMissingColumnWidth);
  if (mode_ == ListViewMode::Cards) rowHeight_ = CardHeight();
  ClampTopRow();
  Invalidate();
}

void CListView::SetAlternateShading(bool on) {
  alternateShading_ = on;
  Invalidate();
}

// Zero or less returns to the height computed from the columns. The value is kept in the other
// modes too and takes effect when cards are shown.
void CListView::SetCardHeight(int32_t height) {
  fixedCardHeight_ = height;
  if (mode_ == ListViewMode::Cards) rowHeight_ = CardHeight();
  ClampTopRow();
  Invalidate();
}

void CListView::SetColors(const ListColors& colors) {
  colors_ = colors;
  Invalidate();
}

void CListView::SetCardColors(const CardColors& colors) {
  cardColors_ = colors;
  Invalidate();
}

void CListView::SetBackgroundColor(Color c) {
  colors_.background = c;
  Invalidate();
}

void CListView::SetWrapLines(bool on) {
  wrapLines_ = on;
  // Empty wrapped_ means "not measured": LinesOf answers 1 for each row until a paint with
  // wrapping on fills it again.
  wrapped_.clear();
  ClampTopRow();
  Invalidate();
}

// The result is at least 1, also for an index out of range or a row not wrapped yet, so SpanOf
// does not fall below rowHeight_.
int32_t CListView::LinesOf(int32_t index) const {
  if (!WrapsLines() || index < 0 || static_cast<size_t>(index) >= wrapped_.size()) return 1;
  return std::max(static_cast<int32_t>(wrapped_[static_cast<size_t>(index)].size()), 1);
}

// The first line takes the full row height and each further one 18 pixels: three lines take
// rowHeight_ + 36.
int32_t CListView::SpanOf(int32_t index) const { return rowHeight_ + (LinesOf(index) - 1) * kWrapLinePitch; }

// Distance from the top of the view to the top of a row, negative for rows scrolled off above.
// With topRow_ 3 and rows of 20, row 5 is at 40 and row 0 at -60; ThumbTop uses the latter as the
// distance scrolled.
int32_t CListView::OffsetOf(int32_t index) const {
  if (!WrapsLines()) return (index - topRow_) * rowHeight_;
  int32_t offset = 0;
  for (int32_t i = topRow_; i < index; ++i) offset += SpanOf(i);
  for (int32_t i = index; i < topRow_; ++i) offset -= SpanOf(i);
  return offset;
}

int32_t CListView::TotalHeight() const {
  if (!WrapsLines()) return Count() * rowHeight_;
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += SpanOf(i);
  return total;
}

// Breaks each row at spaces so it fits the width left of the scroll bar
// (a word longer than a line stays whole); done again when the width or
// the rows change.
void CListView::WrapRows(CCanvas& canvas) {
  // Both side margins and the track come off, so a list 300 wide leaves 276 for text, whether or
  // not the bar shows.
  const int32_t width = rect_.width - 2 * kTextLeft - kScrollTrackWidth;
  // Only the row count and the width are compared. Code that changes the text of rows must
  // therefore clear wrapped_, as AddRow and Clear do.
  if (wrapped_.size() == rows_.size() && wrappedWidth_ == width) return;
  wrapped_.clear();
  wrappedWidth_ = width;
  const auto measure = [&](const std::string& text) {
    return canvas.MeasureText(text, kFont, kTextSize, false, false).width;
  };
  for (const ListRow& row : rows_) {
    const std::string& text = row.text;
    // Further lines are drawn at the row's own indentation plus 16, so they have that much less
    // room: of 276 pixels, an indentation of 10 leaves 250.
    const int32_t indent = measure(text.substr(0, std::min(text.find_first_not_of(' '), text.size())));
    wrapped_.push_back(WrapAtSpaces(text, measure, width, width - indent - kWrapIndent));
  }
  // The new line counts change the row heights and with them MaxTopRow().
  ClampTopRow();
}

void CListView::SetTopRow(int32_t row) {
  topRow_ = row;
  ClampTopRow();
  Invalidate();
}

// ---- rows and selection -----------------------------------------------------

void CListView::AddRow(ListRow row) {
  rows_.push_back(std::move(row));
  wrapped_.clear();
  // Needs the new row already in rows_, since MaxTopRow() counts it. Tables and cards stay where
  // they are when a row arrives.
  if (mode_ == ListViewMode::Plain && followNewRows_) topRow_ = MaxTopRow();
  Invalidate();
}

// Indexes into the old rows would be meaningless, so the current row, hover and selection go with
// them. selectionChanged_ is not called.
void CListView::Clear() {
  rows_.clear();
  wrapped_.clear();
  current_ = -1;
  hoverRow_ = -1;
  selection_.clear();
  topRow_ = 0;
  Invalidate();
}

// -1 clears the selection, and other indexes outside the list are ignored. The callback runs even
// when the index is the current one, so a handler that calls this again without a check would not
// end.
void CListView::SetSelection(int32_t index) {
  if (index < -1 || index >= Count()) return;
  current_ = index;
  selection_.clear();
  if (index >= 0) {
    selection_.push_back(index);
    ScrollIntoView(index);
  }
  NotifySelection(index);
  Invalidate();
}

void CListView::NotifySelection(int32_t index) {
  if (selectionChanged_) selectionChanged_(index);
}

// A click or key made `row` current: the only selected row, or with multiple
// selection Control toggles it and Shift takes the range from the last
// selected row.
void CListView::SelectRow(int32_t row, uint32_t modifiers) {
  const bool multi = multipleSelection_;
  if (multi && (modifiers & Mod::Control)) {
    auto it = std::find(selection_.begin(), selection_.end(), row);
    if (it != selection_.end())
      selection_.erase(it);
    else
      selection_.push_back(row);
  } else if (multi && (modifiers & Mod::Shift) && !selection_.empty()) {
    // Read before the clear, which would remove it. From 5 to row 3 the step is -1 and the loop
    // adds 5, 4 and 3, stopping at 2; when both are equal it adds that one row.
    const int32_t from = selection_.back();
    selection_.clear();
    const int32_t step = row >= from ? 1 : -1;
    for (int32_t i = from; i != row + step; i += step) selection_.push_back(i);
  } else {
    // Without multiple selection the modifiers have no effect and the list holds a single row.
    selection_.assign(1, row);
  }
  current_ = row;
}

// ---- metrics ----------------------------------------------------------------

int32_t CListView::ContentTop() const {
  // A table reserves the header strip even without columns, when Paint draws no header.
  const bool header = mode_ == ListViewMode::Table;
  return rect_.y + (header ? headerHeight_ : 0);
}

int32_t CListView::ViewHeight() const { return rect_.height - (ContentTop() - rect_.y); }

int32_t CListView::VisibleRows() const {
  // Counts whole rows, but at least 1 so that paging still moves in a view shorter than a row.
  // Wrapped rows are added up from topRow_, so the answer changes with the scroll position.
  if (!WrapsLines()) return rowHeight_ > 0 ? std::max(ViewHeight() / rowHeight_, 1) : 1;
  int32_t rows = 0;
  for (int32_t used = 0; topRow_ + rows < Count() && used + SpanOf(topRow_ + rows) <= ViewHeight(); ++rows)
    used += SpanOf(topRow_ + rows);
  return std::max(rows, 1);
}

int32_t CListView::MaxTopRow() const {
  // With rows of equal height the last page is simply the count less the rows that fit: 10 rows
  // with 4 visible give 6.
  if (!WrapsLines()) return std::max(Count() - VisibleRows(), 0);
  // The first row from which the rest fits (at least the last row shows).
  int32_t top = Count();
  for (int32_t used = 0; top > 0 && used + SpanOf(top - 1) <= ViewHeight(); --top) used += SpanOf(top - 1);
  // If even the last row is taller than the view, `top` is still Count() and is brought back to
  // that row. An empty list would give -1 and ends at 0.
  return std::max(std::min(top, Count() - 1), 0);
}

// MaxTopRow() is never negative, which std::clamp needs: its lower bound must not exceed the upper
// one.
void CListView::ClampTopRow() { topRow_ = std::clamp(topRow_, 0, MaxTopRow()); }

int32_t CListView::RowAt(Point p) const {
  const int32_t top = ContentTop();
  // The header and anything below the view belong to no row. The height check also guards the
  // division further down.
  if (p.y < top || p.y >= top + ViewHeight() || rowHeight_ < 1) return -1;
  if (WrapsLines()) {
    for (int32_t row = topRow_, y = top; row < Count(); y += SpanOf(row), ++row) {
      if (p.y < y + SpanOf(row)) return row;
    }
    return -1;
  }
  // A point 45 pixels into the view, with rows of 20 and topRow_ 3, is in row 45 / 20 + 3 = 5. A
  // row cut at the bottom still counts; empty space after the last row gives -1.
  const int32_t row = (p.y - top) / rowHeight_ + topRow_;
  return row >= 0 && row < Count() ? row : -1;
}

int32_t CListView::CardHeight() const {
  if (fixedCardHeight_ > 0) return fixedCardHeight_;
  // The first column is the title, so four columns need three lines. There is room for one even
  // without columns, matching what PaintCardLines draws.
  const int32_t lines = std::max(static_cast<int32_t>(columns_.size()) - 1, 1);
  const int32_t h = card_.titleToLines + (card_.marginY + card_.insetY) * 2 + lines * card_.lineHeight;
  return std::max(h, kMinCardHeight);
}

int32_t CListView::ThumbHeight() const {
  const int64_t total = TotalHeight();
  const int64_t view = ViewHeight();
  if (total <= view || view < 1) return 0;
  // The thumb is to the view as the view is to all rows: 200 of 1000 pixels gives 40. For 4000
  // that would be 10, so 24 is used, and a view shorter than 24 limits it again. 64 bits keep the
  // product from overflowing.
  const int64_t h = std::max<int64_t>(view * view / total, kThumbMinHeight);
  return static_cast<int32_t>(std::min(h, view));
}

int32_t CListView::ThumbTop() const {
  const int64_t total = TotalHeight();
  const int64_t view = ViewHeight();
  if (total <= view || view < 1) return 0;
  // The last top row can lie past the pixel range: 10 rows of 20 in a view of 90 allow row 6,
  // which is 120 pixels down, while the range is 110. The limit keeps the thumb inside the track.
  const int64_t scrolled = std::min(total - view, int64_t{-OffsetOf(0)});
  return ContentTop() + static_cast<int32_t>((view - ThumbHeight()) * scrolled / (total - view));
}

void CListView::ScrollIntoView(int32_t row) {
  // Wrapped rows differ in height, so the top moves down one row at a time until `row` fits. It
  // stops at `row` itself, which ends the loop for a row taller than the view.
  if (WrapsLines()) {
    if (row < topRow_) topRow_ = row;
    while (topRow_ < row && OffsetOf(row) + SpanOf(row) > ViewHeight()) ++topRow_;
  } else if (row < topRow_) {
    topRow_ = row;
  } else if (row >= topRow_ + VisibleRows()) {
    // Makes `row` the last whole one: row 12 with 5 visible puts row 8 on top. A row already in
    // view moves nothing.
    topRow_ = row - VisibleRows() + 1;
  }
  ClampTopRow();
}

// Turns a pointer height into a top row. With a view of 200, a thumb of 40 and 1000 pixels of
// rows, a thumb top 80 down is 80 / 160, half of the 800 that can scroll; 400 pixels at 20 a row
// give row 20.
void CListView::DragThumbTo(int32_t y) {
  const int32_t denominator = ViewHeight() - ThumbHeight();
  double fraction = 0;
  // A thumb as tall as the view has no room to travel; the fraction then stays 0 and nothing is
  // divided.
  if (denominator >= 1)
    fraction = std::clamp(double(y - thumbGrabOffset_ - ContentTop()) / denominator, 0.0, 1.0);
  const int64_t range = int64_t{TotalHeight()} - ViewHeight();
  const auto pixels = static_cast<int64_t>(static_cast<double>(range) * fraction);
  if (WrapsLines()) {
    // The row whose top is nearest above that many pixels.
    int64_t reached = 0;
    topRow_ = 0;
    while (topRow_ < Count() - 1 && reached + SpanOf(topRow_) <= pixels) reached += SpanOf(topRow_++);
  } else {
    topRow_ = rowHeight_ > 0 ? static_cast<int32_t>(pixels / rowHeight_) : 0;
  }
  ClampTopRow();
}

// ---- events -----------------------------------------------------------------

void CListView::OnEvent(Event& e) {
  switch (e.type) {
    case EventType::MouseMove: OnMouseMove(e); break;
    case EventType::ButtonDown: OnButtonDown(e); break;
    case EventType::ButtonUp:
      // A release is claimed only when it ends a drag of the thumb.
      if (draggingThumb_) {
        draggingThumb_ = false;
        e.handled = true;
      }
      break;
    case EventType::DoubleClick:
      // Claimed over a row, but the selection stays as it is.
      if (RowAt({e.x, e.y}) >= 0) e.handled = true;
      break;
    case EventType::Wheel: OnWheel(e); break;
    case EventType::KeyDown: OnKeyDown(e); break;
    case EventType::FocusGained:
    case EventType::FocusLost: Invalidate(); break;
    default: break;
  }
}

void CListView::OnMouseMove(Event& e) {
  // While the thumb is held, moves go to it wherever the pointer is, and the hovered row does not
  // change.
  if (draggingThumb_) {
    DragThumbTo(e.y);
    e.handled = true;
    Invalidate();
    return;
  }
  const int32_t row = RowAt({e.x, e.y});
  // Repainting only when another row is entered avoids a paint for every move of the mouse.
  if (row != hoverRow_) {
    hoverRow_ = row;
    Invalidate();
  }
}

void CListView::OnButtonDown(Event& e) {
  if (e.button != MouseButton::Left) return;
  const int32_t right = rect_.x + rect_.width;
  const int32_t top = ContentTop();
  const bool inStrip =
      e.x >= right - kScrollHitWidth && e.x < right && e.y >= top && e.y < top + ViewHeight();
  // The strip is tested before the rows because RowAt ignores the horizontal position and would
  // select the row beside the bar.
  if (ScrollBarShown() && inStrip) {
    draggingThumb_ = true;
    const int32_t thumbTop = ThumbTop();
    if (e.y >= thumbTop && e.y < thumbTop + ThumbHeight()) {
      // Keeping the distance from the thumb's top to the pointer stops the thumb from jumping at
      // the first move.
      thumbGrabOffset_ = e.y - thumbTop;
    } else {
      // A press on the bare track centres the thumb on the pointer and goes on as a drag. The
      // offset must be set first, since DragThumbTo subtracts it.
      thumbGrabOffset_ = ThumbHeight() / 2;
      DragThumbTo(e.y);
    }
    e.handled = true;
    Invalidate();
    return;
  }
  const int32_t row = RowAt({e.x, e.y});
  if (row < 0) return;
  SelectRow(row, e.modifiers);
  NotifySelection(row);
  Invalidate();
  e.handled = true;
}

void CListView::OnWheel(Event& e) {
  if (e.wheel == 0) return;
  // A positive wheel value moves towards the first row. The result may leave the range for a
  // moment; the clamp that follows corrects it.
  topRow_ -= kRowsPerWheelStep * WheelSteps(e.wheel);
  ClampTopRow();
  e.handled = true;
  Invalidate();
}

void CListView::OnKeyDown(Event& e) {
  if (rows_.empty()) return;
  const int32_t last = Count() - 1;
  // With no current row this is -1, and Up, Down and Home all lead to row 0.
  int32_t next = current_;
  switch (e.KeyCode()) {
    case Key::Up: next = std::max(current_ - 1, 0); break;
    case Key::Down: next = std::min(current_ + 1, last); break;
    case Key::Home: next = 0; break;
    case Key::End: next = last; break;
    case Key::PageUp: next = std::max(current_ - VisibleRows(), 0); break;
    case Key::PageDown: next = std::min(current_ + VisibleRows(), last); break;
    default: return;
  }
  // Set before the comparison, so a navigation key at either end of the list is still claimed
  // though nothing moves or notifies.
  e.handled = true;
  if (next == current_) return;
  // Only Shift is passed on: with Control held an arrow key selects the next row instead of
  // toggling it.
  SelectRow(next, e.modifiers & Mod::Shift);
  ScrollIntoView(next);
  NotifySelection(next);
  Invalidate();
}

// ---- painting ---------------------------------------------------------------

void CListView::Paint(CCanvas& canvas) {
  canvas.FillRect(rect_, colors_.background);
  if (mode_ == ListViewMode::Table && !columns_.empty()) PaintHeader(canvas);
  // Has to run before anything asks for offsets, spans or the scroll bar, because they all read
  // wrapped_.
  if (WrapsLines()) WrapRows(canvas);

  const int32_t top = ContentTop();
  const int32_t view = ViewHeight();
  canvas.Save();
  // The loop also paints a last row that fits only in part; the clip keeps it inside the view.
  canvas.ClipRect({rect_.x, top, rect_.width, view});
  for (int32_t i = 0; topRow_ + i < Count() && OffsetOf(topRow_ + i) < view; ++i) {
    const int32_t index = topRow_ + i;
    const Rect r{rect_.x, top + OffsetOf(index), rect_.width, SpanOf(index)};
    PaintRow(canvas, index, r);
    if (mode_ != ListViewMode::Cards && index < Count() - 1)
      canvas.DrawLine({r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, colors_.grid, 1);
  }
  canvas.Restore();

  if (ScrollBarShown()) PaintScrollBar(canvas);
  if (mode_ != ListViewMode::Cards) canvas.DrawRect(rect_, colors_.grid, 1);
  // A ring in the focus colour: keyboard users see where they are.
  if (IsFocused()) {
    canvas.DrawRoundRect({rect_.x + 1, rect_.y + 1, rect_.width - 2, rect_.height - 2}, kFocusRing, 3, 2);
  }
}

void CListView::PaintHeader(CCanvas& canvas) {
  const Rect& r = rect_;
  canvas.FillRect({r.x, r.y, r.width, headerHeight_}, colors_.headerFill);
  const int32_t bottom = r.y + headerHeight_;
  canvas.DrawLine({r.x, bottom}, {r.x + r.width, bottom}, colors_.grid, 1);
  int32_t x = r.x + kTextLeft;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const int32_t w = i < columnWidths_.size() ? columnWidths_[i] : kMissingColumnWidth;
    canvas.Save();
    // The clip ends 8 pixels before the separator: for a width of 150 the title is cut at x + 138
    // and the line stands at x + 146. At least 8 pixels are left for very narrow columns.
    canvas.ClipRect({x - kTextLeft, r.y, std::max(w - kTextLeft, 8), headerHeight_});
    DrawPlainText(canvas, columns_[i], {x, r.y + (headerHeight_ - kTextHeight) / 2}, colors_.headerText,
                  true);
    canvas.Restore();
    if (i + 1 < columns_.size())
      canvas.DrawLine({x + w - kSeparatorInset, r.y}, {x + w - kSeparatorInset, bottom}, colors_.grid, 1);
    x += w;
  }
}

void CListView::PaintRow(CCanvas& canvas, int32_t index, const Rect& r) {
  const bool selected =
      index == current_ ||
      (multipleSelection_ && std::find(selection_.begin(), selection_.end(), index) != selection_.end());
  const bool hovered = index == hoverRow_;
  if (mode_ == ListViewMode::Cards) {
    PaintCard(canvas, index, r, selected, hovered);
    return;
  }
  // A custom painter replaces both fill and text in plain and table mode; cards have already
  // returned. Paint still draws the line between rows.
  if (rowPainter_) {
    rowPainter_(canvas, rows_[static_cast<size_t>(index)], r, index, selected, hovered);
    return;
  }
  // Selection wins over hover, and hover over the shading of odd rows.
  Color fill = colors_.background;
  if (selected)
    fill = colors_.selectedRow;
  else if (hovered)
    fill = colors_.hoveredRow;
  else if (index % 2 == 1 && alternateShading_)
    fill = colors_.alternateRow;
  if (fill.a != 0) canvas.FillRect(r, fill);
  PaintTableRow(canvas, index, r, selected);
}

void CListView::PaintTableRow(CCanvas& canvas, int32_t index, const Rect& r, bool selected) {
  const ListRow& row = rows_[static_cast<size_t>(index)];
  const Color text = selected ? colors_.selectedText : kBlack;
  const int32_t textY = r.y + (r.height - kTextHeight) / 2;
  if (WrapsLines() && static_cast<size_t>(index) < wrapped_.size()) {
    // wrapped_ holds at least one line for each row, since WrapAtSpaces does not return an empty
    // list, so front() is valid.
    const std::vector<std::string>& lines = wrapped_[static_cast<size_t>(index)];
    const std::string& first = lines.front();
    const size_t lead = std::min(first.find_first_not_of(' '), first.size());
    const int32_t indent = canvas.MeasureText(first.substr(0, lead), kFont, kTextSize, false, false).width;
    // Centred in the height of a single line, not of the whole row, so the first line sits where
    // it would without wrapping.
    const int32_t lineY = r.y + (rowHeight_ - kTextHeight) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
      // The first line carries its leading blanks in its text; the others lost theirs in wrapping
      // and get the measured indentation plus 16.
      const int32_t x = r.x + kTextLeft + (i == 0 ? 0 : indent + kWrapIndent);
      DrawPlainText(canvas, lines[i], {x, lineY + static_cast<int32_t>(i) * kWrapLinePitch}, text, false);
    }
    return;
  }
  if (mode_ == ListViewMode::Plain || columns_.empty()) {
    canvas.Save();
    canvas.ClipRect({r.x, r.y, std::max(r.width - 2, 8), r.height});
    DrawPlainText(canvas, row.text, {r.x + kTextLeft, textY}, text, false);
    canvas.Restore();
    return;
  }
  int32_t x = r.x + kTextLeft;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const int32_t w = i < columnWidths_.size() ? columnWidths_[i] : kMissingColumnWidth;
    // A row with fewer sub-items than columns leaves this null: the cell stays blank, but its
    // separator is drawn and `x` still advances.
    const std::string* cell = nullptr;
    if (i == 0)
      cell = &row.text;
    else if (i - 1 < row.subItems.size())
      cell = &row.subItems[i - 1];
    canvas.Save();
    canvas.ClipRect({x - kTextLeft, r.y, std::max(w - kTextLeft, 8), r.height});
    if (cell) DrawPlainText(canvas, *cell, {x, textY}, text, false);
    canvas.Restore();
    if (i + 1 < columns_.size())
      canvas.DrawLine({x + w - kSeparatorInset, r.y}, {x + w - kSeparatorInset, r.y + r.height}, colors_.grid,
                      1);
    x += w;
  }
}

void CListView::PaintCard(CCanvas& canvas, int32_t index, const Rect& r, bool selected, bool hovered) {
  const Rect c{r.x + card_.marginX, r.y + card_.marginY, r.width - 2 * card_.marginX - kCardScrollBarGap,
               r.height - 2 * card_.marginY};
  // Margins can use up a small row, and then there is nothing to draw.
  if (c.width < 1 || c.height < 1) return;
  const Color fill = selected ? cardColors_.selectedFill : hovered ? kCardHoverFill : cardColors_.fill;
  const Color border = selected  ? cardColors_.selectedBorder
                       : hovered ? kCardHoverBorder
                                 : cardColors_.border;
  canvas.FillRoundRect(c, fill, card_.cornerRadius);
  canvas.DrawRoundRect(c, border, card_.cornerRadius, 1);

  // The circle fills the height between the insets up to avatarMax, but does not go below 18 even
  // when the card is lower than that.
  const int32_t size = std::max(std::min(c.height - 2 * card_.insetY, card_.avatarMax), kAvatarMinSize);
  const Rect avatar{c.x + card_.avatarLeft, c.y + (c.height - size) / 2, size, size};
  const ListRow& row = rows_[static_cast<size_t>(index)];
  // The colour follows the row's position and repeats after eight, so rows 0 and 8 share one.
  canvas.FillEllipse(avatar, row.dimmed ? cardColors_.label
                                        : kAvatarColors[static_cast<size_t>(index) % kAvatarColors.size()]);
  if (const std::string initials = CardInitials(row.text); !initials.empty()) {
    const Size m = canvas.MeasureText(initials, kFont, kCardSmallSize, true, false);
    canvas.DrawText(initials, {avatar.x + (size - m.width) / 2, avatar.y + (size - m.height) / 2}, kWhite,
                    kFont, kCardSmallSize, true, false);
  }

  const int32_t textX = avatar.x + size + kCardTextGap;
  const int32_t textRight = c.x + c.width - kCardTextGap;
  canvas.Save();
  // Long titles and values are cut at the card's right padding; a card too narrow for text gets a
  // clip of width 0.
  canvas.ClipRect({textX, c.y, std::max(textRight - textX, 0), c.height});
  canvas.DrawText(row.text.empty() ? untitledCardText_ : row.text, {textX, c.y + card_.insetY},
                  row.dimmed ? cardColors_.label : cardColors_.title, kFont, kCardTitleSize, true, false);
  PaintCardLines(canvas, row, textX, c.y, c.y + c.height);
  canvas.Restore();
}

void CListView::PaintCardLines(CCanvas& canvas, const ListRow& row, int32_t textX, int32_t top,
                               int32_t bottom) {
  // Without columns this is max(0, 2) - 1 = 1, so the first sub-item still shows, without a label.
  // Missing sub-items take no line.
  const size_t lines = std::min<size_t>(std::max<size_t>(columns_.size(), 2) - 1, row.subItems.size());
  int32_t y = top + card_.insetY + card_.titleToLines;
  // A line that would run into the bottom inset is left out whole, which matters when a fixed card
  // height is smaller than the columns need.
  for (size_t i = 0; i < lines && y + card_.lineHeight <= bottom - card_.insetY; ++i) {
    // A value of an unnamed column goes without a label.
    int32_t valueX = textX;
    if (i + 1 < columns_.size() && !columns_[i + 1].empty()) {
      const std::string label = columns_[i + 1] + ":";
      canvas.DrawText(label, {textX, y}, cardColors_.label, kFont, kCardSmallSize, false, false);
      valueX += canvas.MeasureText(label, kFont, kCardSmallSize, false, false).width + kCardLabelGap;
    }
    canvas.DrawText(CardValueText(row.subItems[i]), {valueX, y},
                    row.dimmed ? cardColors_.label : cardColors_.value, kFont, kCardSmallSize, false, false);
    y += card_.lineHeight;
  }
}

void CListView::PaintScrollBar(CCanvas& canvas) {
  const int32_t right = rect_.x + rect_.width;
  canvas.FillRect({right - kScrollTrackWidth, ContentTop(), kScrollTrackWidth, ViewHeight()}, kTrackColor);
  // The thumb is 8 wide inside the 12 of the track, leaving 2 pixels on each side, and is drawn a
  // pixel shorter at both ends than the area that takes the press.
  canvas.FillRect({right - 10, ThumbTop() + 1, 8, std::max(ThumbHeight() - 2, 8)}, kThumbColor);
}

}  // namespace Lx
