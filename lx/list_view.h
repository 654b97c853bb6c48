// SPDX-License-Identifier: GPL-3.0-or-later
// A scrollable list of rows with single (or optional multiple) selection,
// keyboard and wheel navigation and a draggable scroll thumb. Three looks: a
// table with header and columns, a plain list of texts, and cards, where each
// row is a rounded card with an initials avatar, a bold title and labelled
// value lines (the certificate dialog's certificates).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lx/control.h"

namespace Lx {

struct ListRow {
  std::string text;                   // first column, plain text, card title
  std::string detail;                 // stored, never drawn
  std::vector<std::string> subItems;  // further columns; card values
  uint64_t userData = 0;              // stored, never drawn
  bool dimmed = false;                // drawn greyed: shown, not to be used
};

enum class ListViewMode : int32_t { Table = 0, Plain = 1, Cards = 2 };

struct ListColors {
  Color background{255, 255, 255, 255};
  Color alternateRow{245, 245, 250, 255};
  Color selectedRow{0, 120, 215, 60};
  Color selectedText{0, 0, 0, 255};
  Color headerFill{230, 230, 230, 255};
  Color headerText{0, 0, 0, 255};
  Color grid{220, 220, 220, 255};
  Color hoveredRow{0, 120, 215, 30};
};

struct CardColors {
  Color fill{255, 255, 255, 255};
  Color border{222, 227, 234, 255};
  Color title{13, 24, 44, 255};
  Color label{92, 100, 118, 255};  // 4.5:1 even on the selected fill
  Color value{30, 35, 52, 255};
  Color selectedBorder{9, 89, 204, 255};
  Color selectedFill{232, 241, 255, 255};
};

// Geometry of one card row, in pixels.
struct CardMetrics {
  float cornerRadius = 8;
  int32_t marginX = 8;
  int32_t marginY = 5;
  int32_t avatarLeft = 10;
  int32_t insetY = 6;
  int32_t titleToLines = 20;
  int32_t lineHeight = 16;
  int32_t avatarMax = 38;
};

// Up to two initials of a card title, upper-cased (ASCII and the Latin-1
// letters, as whole UTF-8 characters): the first letters of the first two
// words, or the first two characters of a single word ("ñusta" gives "ÑU").
std::string CardInitials(const std::string& title);
// A card value as drawn: "(---)" for an empty one; more than 34 characters
// become the first 31 followed by "...".
std::string CardValueText(const std::string& value);

class CListView : public CControl {
 public:
  using SelectionHandler = std::function<void(int32_t index)>;
  using RowPainter = std::function<void(CCanvas& canvas, const ListRow& row, const Rect& rect, int32_t index,
                                        bool selected, bool hovered)>;

  static constexpr int32_t kDefaultRowHeight = 28;
  static constexpr int32_t kDefaultHeaderHeight = 30;

  CListView();

  void SetViewMode(ListViewMode mode);
  void SetColumns(std::vector<std::string> titles);
  void AddRow(ListRow row);
  void Clear();
  // -1 clears the selection; indexes outside -1..count-1 are ignored. The
  // row is scrolled into view and the handler runs.
  void SetSelection(int32_t index);

  template <class T>
  void OnSelectionChanged(T* object, void (T::*method)(int32_t)) {
    selectionChanged_ = [object, method](int32_t index) { (object->*method)(index); };
  }
  void SetRowPainter(RowPainter painter) { rowPainter_ = std::move(painter); }

  // Settings; each repaints.
  void SetMultipleSelection(bool on) { multipleSelection_ = on; }
  void SetAlternateShading(bool on);
  void SetFollowNewRows(bool on) { followNewRows_ = on; }
  // 0 computes the card height from the columns.
  void SetCardHeight(int32_t height);
  // Shown as the title of a card whose row has no text (default: none).
  void SetUntitledCardText(std::string text) { untitledCardText_ = std::move(text); }
  void SetColors(const ListColors& colors);
  void SetCardColors(const CardColors& colors);
  void SetBackgroundColor(Color c);
  void SetTopRow(int32_t row);
  // Plain lists: a row wider than the list is broken at spaces onto more
  // lines (the row grows), so no text is cut; a row stays one item.
  void SetWrapLines(bool on);
  bool WrapsLines() const { return wrapLines_ && mode_ == ListViewMode::Plain; }
  // The lines row `index` is drawn on (as of the last Paint; one before).
  int32_t LinesOf(int32_t index) const;

  const std::vector<ListRow>& Rows() const { return rows_; }
  const std::vector<std::string>& Columns() const { return columns_; }
  const std::vector<int32_t>& Selection() const { return selection_; }
  int32_t Current() const { return current_; }
  int32_t HoverRow() const { return hoverRow_; }
  int32_t TopRow() const { return topRow_; }
  int32_t RowHeight() const { return rowHeight_; }
  ListViewMode ViewMode() const { return mode_; }
  const ListColors& Colors() const { return colors_; }

  // Metrics of the current rectangle and rows.
  int32_t ContentTop() const;
  int32_t ViewHeight() const;
  int32_t VisibleRows() const;
  int32_t MaxTopRow() const;
  // The row under a window point, or -1 (only y is tested).
  int32_t RowAt(Point p) const;
  int32_t CardHeight() const;
  bool ScrollBarShown() const { return MaxTopRow() >= 1; }
  // Thumb height and top in window coordinates; 0, 0 without a scroll bar.
  int32_t ThumbHeight() const;
  int32_t ThumbTop() const;

  void Paint(CCanvas& canvas) override;
  void OnEvent(Event& e) override;

  // A list of items; each row is named by its text and, in cards and
  // tables, its labelled values ("Origen: PKCS#12").
  AccessibleInfo Describe() const override;
  int32_t AccessibleItemCount() const override { return Count(); }
  AccessibleInfo DescribeItem(int32_t index) const override;
  bool SelectAccessibleItem(int32_t index) override;

 private:
  int32_t Count() const { return static_cast<int32_t>(rows_.size()); }
  void ClampTopRow();
  // Height of row `index` and its top, in pixels from the top row's.
  int32_t SpanOf(int32_t index) const;
  int32_t OffsetOf(int32_t index) const;
  int32_t TotalHeight() const;
  void WrapRows(CCanvas& canvas);
  void ScrollIntoView(int32_t row);
  void NotifySelection(int32_t index);
  void SelectRow(int32_t row, uint32_t modifiers);
  void DragThumbTo(int32_t y);

  void OnButtonDown(Event& e);
  void OnMouseMove(Event& e);
  void OnWheel(Event& e);
  void OnKeyDown(Event& e);

  void PaintHeader(CCanvas& canvas);
  void PaintRow(CCanvas& canvas, int32_t index, const Rect& r);
  void PaintTableRow(CCanvas& canvas, int32_t index, const Rect& r, bool selected);
  void PaintCard(CCanvas& canvas, int32_t index, const Rect& r, bool selected, bool hovered);
  void PaintCardLines(CCanvas& canvas, const ListRow& row, int32_t textX, int32_t top, int32_t bottom);
  void PaintScrollBar(CCanvas& canvas);

  std::vector<ListRow> rows_;
  std::vector<std::string> columns_;
  std::vector<int32_t> columnWidths_{200};
  std::vector<int32_t> selection_;
  int32_t current_ = -1;
  int32_t hoverRow_ = -1;
  bool multipleSelection_ = false;
  int32_t rowHeight_ = kDefaultRowHeight;
  int32_t headerHeight_ = kDefaultHeaderHeight;
  bool alternateShading_ = true;
  ListViewMode mode_ = ListViewMode::Table;
  int32_t topRow_ = 0;
  bool followNewRows_ = true;
  std::string untitledCardText_;
  bool draggingThumb_ = false;
  int32_t thumbGrabOffset_ = 0;
  SelectionHandler selectionChanged_;
  RowPainter rowPainter_;
  CardColors cardColors_;
  CardMetrics card_;
  int32_t fixedCardHeight_ = 0;
  bool wrapLines_ = false;
  // Each row's lines when wrapping, for the width they were broken at.
  std::vector<std::vector<std::string>> wrapped_;
  int32_t wrappedWidth_ = -1;
  ListColors colors_;
};

}  // namespace Lx
