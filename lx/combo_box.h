// SPDX-License-Identifier: GPL-3.0-or-later
// A drop-down list: a box showing the selected item and an arrow; a click or
// an arrow key opens the list below the box (above it when there is no room
// below). While open, the combo box is its window's popup, so it sees every
// mouse event first, and it paints on top of the other controls, unclipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lx/control.h"

namespace Lx {

class CComboBox : public CControl {
 public:
  using SelectionHandler = std::function<void(int32_t index)>;

  explicit CComboBox(std::vector<std::string> items = {});
  // Unregisters the open list as the window's popup.
  ~CComboBox() override;

  // Replaces the items without notifying; keeps the selection in range.
  void SetItems(std::vector<std::string> items);
  void AddItem(std::string text);
  void ClearItems();
  // -1 clears; other indexes outside the items are ignored. The handler
  // runs even when the index did not change.
  void SetSelection(int32_t index);

  template <class T>
  void OnSelectionChanged(T* object, void (T::*method)(int32_t)) {
    selectionChanged_ = [object, method](int32_t index) { (object->*method)(index); };
  }
  void OnSelectionChanged(SelectionHandler handler) { selectionChanged_ = std::move(handler); }

  void OpenList();
  void CloseList();

  const std::vector<std::string>& Items() const { return items_; }
  int32_t Selected() const { return selected_; }
  int32_t HoveredItem() const { return hoveredItem_; }
  int32_t FirstVisible() const { return firstVisible_; }
  bool IsOpen() const { return open_; }
  int32_t ItemHeight() const { return fontSize + kItemPadding; }
  // The open list's rectangle (whether open or not); empty without items.
  Rect ListRect();
  // The item under a window point in the list, or -1.
  int32_t ItemAt(Point p);

  bool PaintsOnTop() const override { return open_; }
  void Paint(CCanvas& canvas) override;
  void OnEvent(Event& e) override;

  AccessibleInfo Describe() const override;
  bool DoAccessibleAction(AccessibleAction action) override;
  std::string AccessibleText() const override;
  int32_t AccessibleItemCount() const override { return Count(); }
  AccessibleInfo DescribeItem(int32_t index) const override;
  bool SelectAccessibleItem(int32_t index) override;

  // Plain fields: write them, then Invalidate.
  std::string placeholder;   // grey text while nothing (or "") is selected
  int32_t visibleItems = 8;  // most rows the list shows at once
  int32_t fontSize = 13;

 private:
  static constexpr int32_t kItemPadding = 13;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  int32_t MaxFirstVisible() const;
  void BringIntoView(int32_t index);
  void PaintBox(CCanvas& canvas);
  void PaintList(CCanvas& canvas);
  void OnMouseMove(Event& e);
  void OnButtonDown(Event& e);
  void OnWheel(Event& e);
  void OnKeyDown(Event& e);

  std::vector<std::string> items_;
  SelectionHandler selectionChanged_;
  int32_t selected_ = -1;
  int32_t hoveredItem_ = -1;
  int32_t firstVisible_ = 0;
  bool open_ = false;
};

}  // namespace Lx
