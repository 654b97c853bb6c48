// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/combo_box.h"

#include <algorithm>
#include <cstdlib>

#include "lx/window.h"

namespace Lx {

namespace {

// Draws a drop-down box and its list, and keeps the selection, hovered row and scroll position in
// step with the items. OpenList registers the control as the window's popup and CloseList
// withdraws it, so open_ and the popup registration change together. Painting, hit testing and
// accessibility all take the list's place from ListRect, and so agree on where each row is. Mouse,
// keyboard and accessibility choices all go through SetSelection, which notifies the handler.
constexpr const char* kFont = "system";
constexpr float kRadius = 4;
constexpr Color kDisabledFill{240, 240, 240, 255};
constexpr Color kPressedFill{224, 224, 224, 255};
constexpr Color kHoverFill{246, 248, 252, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kActiveBorder{0, 120, 215, 255};
constexpr Color kBorder{170, 170, 170, 255};
constexpr Color kPlaceholder{112, 112, 112, 255};  // 4.9:1 on white
constexpr Color kSeparator{210, 210, 210, 255};
constexpr Color kArrow{90, 90, 90, 255};
constexpr Color kHoveredItem{0, 120, 215, 40};
constexpr Color kSelectedItem{0, 120, 215, 60};
constexpr Color kRowLine{235, 235, 235, 255};
constexpr Color kListBorder{150, 150, 150, 255};

constexpr int32_t kArrowStrip = 18;  // the arrow's part at the right edge
constexpr float kArrowWidth = 1.5f;

// Mouse wheels report 120 per notch; the backend reports whole steps.
constexpr int32_t kWheelNotch = 120;

int32_t WheelSteps(int32_t wheel) {
  // Values above 100 in size are taken as notch units: 240 gives 2 steps, while 3 stays 3. A value
  // such as 110 divides to 0 and is raised to one step in its own direction.
  int32_t steps = std::abs(wheel) > 100 ? wheel / kWheelNotch : wheel;
  if (steps == 0) steps = wheel < 0 ? -1 : 1;
  return steps;
}

}  // namespace

CComboBox* CWindow::CreateComboBox(const std::vector<std::string>& items, const Rect& r) {
  auto* combo = new CComboBox(items);
  combo->SetRect(r);
  return AddControl(combo);
}

CComboBox::CComboBox(std::vector<std::string> items) : items_(std::move(items)) {
  rect_ = Rect{0, 0, 180, 30};
}

CComboBox::~CComboBox() {
  // Without this the window would keep a pointer to a deleted control. The comparison leaves
  // another control's popup alone.
  if (CWindow* w = GetWindow(); w && w->Popup() == this) w->SetPopup(nullptr);
}

// ---- items and selection ----------------------------------------------------

void CComboBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  if (items_.empty()) {
    selected_ = -1;
    CloseList();
  } else if (selected_ >= Count()) {
    selected_ = Count() - 1;
  }
  firstVisible_ = std::clamp(firstVisible_, 0, MaxFirstVisible());
  Invalidate();
}

void CComboBox::AddItem(std::string text) {
  // Appending shifts no existing index, so selection and scroll position remain valid.
  items_.push_back(std::move(text));
  Invalidate();
}

void CComboBox::ClearItems() {
  items_.clear();
  selected_ = -1;
  hoveredItem_ = -1;
  firstVisible_ = 0;
  CloseList();
  Invalidate();
}

void CComboBox::SetSelection(int32_t index) {
  if (index < -1 || index >= Count()) return;
  // Stored before the handler runs, so Selected() already gives the new index inside it.
  selected_ = index;
  if (selectionChanged_) selectionChanged_(index);
  Invalidate();
}

// ---- the list ---------------------------------------------------------------

int32_t CComboBox::MaxFirstVisible() const { return std::max(Count() - visibleItems, 0); }

// Scrolls by the least amount that shows the row. With 8 visible rows starting at 0, index 10
// moves the first row to 3, which puts item 10 at the bottom.
void CComboBox::BringIntoView(int32_t index) {
  if (index < firstVisible_)
    firstVisible_ = index;
  else if (index >= firstVisible_ + visibleItems)
    firstVisible_ = index - visibleItems + 1;
  firstVisible_ = std::clamp(firstVisible_, 0, MaxFirstVisible());
}

Rect CComboBox::ListRect() {
  const int32_t n = std::min(visibleItems, Count());
  if (n <= 0) return {};
  const int32_t height = n * ItemHeight();
  const int32_t below = rect_.y + rect_.height;
  Rect list{rect_.x, below, rect_.width, height};
  const CWindow* w = GetWindow();
  // Flips above only if the list overflows below and fits above. For a box at y 400, 30 high, in a
  // window 480 high, a list of 208 would end at 638, so it goes to y 192. If neither side fits, it
  // stays below and runs past the window's edge.
  if (w && below + height > w->GetRect().height && rect_.y - height >= 0) list.y = rect_.y - height;
  return list;
}

int32_t CComboBox::ItemAt(Point p) {
  const Rect list = ListRect();
  if (!list.Contains(p)) return -1;
  // Whole rows from the top of the list plus the scroll position: 60 units down with rows of 26
  // and first row 3 gives 2 + 3 = item 5.
  const int32_t item = (p.y - list.y) / ItemHeight() + firstVisible_;
  return item >= 0 && item < Count() ? item : -1;
}

void CComboBox::OpenList() {
  if (open_ || items_.empty()) return;
  open_ = true;
  hoveredItem_ = -1;
  // Opens with the selected item in view, or at the top when nothing is selected.
  if (selected_ < 0)
    firstVisible_ = 0;
  else
    BringIntoView(selected_);
  firstVisible_ = std::clamp(firstVisible_, 0, MaxFirstVisible());
  if (CWindow* w = GetWindow()) w->SetPopup(this);
  Invalidate();
}

void CComboBox::CloseList() {
  if (!open_) return;
  // Cleared before the popup is withdrawn, so a nested call to CloseList would return at once.
  open_ = false;
  hoveredItem_ = -1;
  if (CWindow* w = GetWindow(); w && w->Popup() == this) w->SetPopup(nullptr);
  Invalidate();
}

// ---- painting ---------------------------------------------------------------

void CComboBox::Paint(CCanvas& canvas) {
  PaintBox(canvas);
  // Drawn after the box.
  if (open_) PaintList(canvas);
}

void CComboBox::PaintBox(CCanvas& canvas) {
  const Rect& r = rect_;
  Color fill = kWhite;
  if (!enabled_)
    fill = kDisabledFill;
  else if (IsPressed())
    fill = kPressedFill;
  else if (IsHovered())
    fill = kHoverFill;
  canvas.FillRoundRect(r, fill, kRadius);
  canvas.DrawRoundRect(r, IsFocused() || open_ ? kActiveBorder : kBorder, kRadius, IsFocused() ? 2 : 1);

  const std::string* text = selected_ >= 0 ? &items_[static_cast<size_t>(selected_)] : nullptr;
  const bool showPlaceholder = text == nullptr || text->empty();
  canvas.Save();
  // The clip ends 20 units before the right edge, so long text stops short of the 18-unit arrow
  // strip. The minimum of 8 keeps the clip size positive in a very small box.
  canvas.ClipRect({r.x + 2, r.y + 2, std::max(r.width - 22, 8), std::max(r.height - 4, 8)});
  canvas.DrawText(showPlaceholder ? placeholder : *text, {r.x + 8, r.y + (r.height - (fontSize + 1)) / 2 - 2},
                  showPlaceholder ? kPlaceholder : kBlack, kFont, fontSize, false, false);
  canvas.Restore();

  const int32_t sx = r.x + r.width - kArrowStrip;
  canvas.DrawLine({sx, r.y + 5}, {sx, r.y + r.height - 5}, kSeparator, 1);
  const int32_t right = r.x + r.width;
  const int32_t c = r.y + r.height / 2;
  // Two strokes meeting at the centre of the strip, 9 units from the right edge, form a downward
  // arrow.
  canvas.DrawLine({right - 9, c + 2}, {right - 13, c - 2}, kArrow, kArrowWidth);
  canvas.DrawLine({right - 9, c + 2}, {right - 5, c - 2}, kArrow, kArrowWidth);
}

void CComboBox::PaintList(CCanvas& canvas) {
  const Rect list = ListRect();
  if (list.height <= 0) return;
  canvas.FillRect(list, kWhite);
  const int32_t h = ItemHeight();
  // The second condition guards the item index: visibleItems is a public field, so the list height
  // can change without firstVisible_ being adjusted.
  for (int32_t i = 0; i * h < list.height && firstVisible_ + i < Count(); ++i) {
    const int32_t item = firstVisible_ + i;
    const Rect row{list.x, list.y + i * h, list.width, h};
    // Hover wins over selection, so a row never gets both tints.
    if (item == hoveredItem_)
      canvas.FillRect(row, kHoveredItem);
    else if (item == selected_)
      canvas.FillRect(row, kSelectedItem);
    canvas.Save();
    canvas.ClipRect({row.x, row.y, row.width, std::max(h - 2, 8)});
    canvas.DrawText(items_[static_cast<size_t>(item)], {row.x + 8, row.y + (h - (fontSize + 1)) / 2 - 2},
                    kBlack, kFont, fontSize, false, false);
    canvas.Restore();
    // The first row needs no line, as the list's border runs along its top.
    if (i > 0) canvas.DrawLine({row.x, row.y}, {row.x + row.width, row.y}, kRowLine, 1);
  }
  canvas.DrawRect(list, kListBorder, 1);
}

// ---- events -----------------------------------------------------------------

void CComboBox::OnEvent(Event& e) {
  switch (e.type) {
    case EventType::MouseMove: OnMouseMove(e); break;
    case EventType::ButtonDown: OnButtonDown(e); break;
    case EventType::ButtonUp:
      // Releases belong to the open list, and to the box they were pressed on.
      e.handled = open_ || (e.endsPress && rect_.Contains(e.x, e.y));
      break;
    case EventType::Wheel: OnWheel(e); break;
    case EventType::KeyDown: OnKeyDown(e); break;
    case EventType::FocusGained:
      e.handled = true;
      Invalidate();
      break;
    case EventType::FocusLost:
      e.handled = true;
      // The list must not stay open as the popup once the keyboard focus has moved on.
      CloseList();
      Invalidate();
      break;
    default: break;
  }
}

void CComboBox::OnMouseMove(Event& e) {
  const bool inBox = rect_.Contains(e.x, e.y);
  const int32_t item = open_ ? ItemAt({e.x, e.y}) : -1;
  // Repaints only when the pointer reaches another row, not on every move. Leaving the list gives
  // -1 and clears the highlight.
  const bool changed = open_ && item != hoveredItem_;
  if (open_) hoveredItem_ = item;
  if (changed) Invalidate();
  e.handled = inBox || item >= 0;
}

// A press outside the open list closes it and is left unhandled, so the
// control under the pointer receives it too.
void CComboBox::OnButtonDown(Event& e) {
  if (e.button != MouseButton::Left) return;
  if (rect_.Contains(e.x, e.y)) {
    e.handled = true;
    // A press on the box toggles the list.
    if (open_) {
      CloseList();
      return;
    }
    OpenList();
    return;
  }
  if (!open_) return;
  const int32_t item = ItemAt({e.x, e.y});
  if (item >= 0) {
    e.handled = true;
    // Picking the row that is already selected still notifies the handler.
    SetSelection(item);
  }
  CloseList();
}

void CComboBox::OnWheel(Event& e) {
  // A closed box ignores the wheel and leaves the event unhandled, so scrolling over it never
  // changes the selection.
  if (!open_ || e.wheel == 0) return;
  // A positive wheel value moves toward the first item.
  const int32_t first = std::clamp(firstVisible_ - WheelSteps(e.wheel), 0, MaxFirstVisible());
  if (first != firstVisible_) {
    firstVisible_ = first;
    Invalidate();
  }
  // Claimed even when the list is already at its end and nothing moved.
  e.handled = true;
}

void CComboBox::OnKeyDown(Event& e) {
  if (items_.empty()) return;
  const int32_t last = Count() - 1;
  int32_t next = 0;
  switch (e.KeyCode()) {
    case Key::Escape:
    case Key::Enter:
      // Arrow keys have already applied the selection, so both keys merely close the list, and
      // Escape does not bring back the earlier choice. With the list closed, the key is left for
      // others.
      if (open_) {
        CloseList();
        e.handled = true;
      }
      return;
    // With nothing selected, Down starts at the first item and Up at the last. At either end the
    // selection stays put instead of wrapping around.
    case Key::Down: next = selected_ < 0 ? 0 : std::min(selected_ + 1, last); break;
    case Key::Up: next = selected_ < 0 ? last : std::max(selected_ - 1, 0); break;
    default: return;
  }
  // Opening scrolls to the old selection, so the new row is brought into view afterwards.
  OpenList();
  BringIntoView(next);
  SetSelection(next);
  e.handled = true;
}

// ---- accessibility -------------------------------------------------------------

AccessibleInfo CComboBox::Describe() const {
  AccessibleInfo info = CControl::Describe();
  info.role = AccessibleRole::ComboBox;
  info.states |= AccessibleState::Expandable | AccessibleState::ReadOnly;
  if (open_) info.states |= AccessibleState::Expanded;
  info.actions = {AccessibleAction::Open};
  return info;
}

bool CComboBox::DoAccessibleAction(AccessibleAction action) {
  if (action != AccessibleAction::Open || !enabled_ || items_.empty()) return false;
  // The one action offered works as a toggle, closing the list when it is open.
  if (open_)
    CloseList();
  else
    OpenList();
  return true;
}

std::string CComboBox::AccessibleText() const {
  return selected_ >= 0 && selected_ < Count() ? items_[static_cast<size_t>(selected_)] : std::string();
}

AccessibleInfo CComboBox::DescribeItem(int32_t index) const {
  AccessibleInfo info;
  // An index out of range gets a default description, with no role or name set here.
  if (index < 0 || index >= Count()) return info;
  info.role = AccessibleRole::ListItem;
  info.name = items_[static_cast<size_t>(index)];
  info.states = AccessibleState::Selectable | AccessibleState::Enabled | AccessibleState::Sensitive;
  if (index == selected_) info.states |= AccessibleState::Selected;
  // Rows scrolled out of view, and all rows of a closed list, get neither the Visible state nor a
  // rectangle.
  if (open_ && index >= firstVisible_ && index < firstVisible_ + visibleItems) {
    info.states |= AccessibleState::Visible;
    // The cast is needed because ListRect is not declared const, though it only computes.
    const Rect list = const_cast<CComboBox*>(this)->ListRect();
    info.rect = {list.x, list.y + (index - firstVisible_) * ItemHeight(), list.width, ItemHeight()};
  }
  info.actions = {AccessibleAction::Activate};
  return info;
}

bool CComboBox::SelectAccessibleItem(int32_t index) {
  if (index < 0 || index >= Count() || !enabled_) return false;
  // Works with the list closed too; CloseList then does nothing.
  SetSelection(index);
  CloseList();
  return true;
}

}  // namespace Lx
