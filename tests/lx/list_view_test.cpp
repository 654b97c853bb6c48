// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/list_view.h"
#include "lx/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fakes/lx_recording_canvas.h"

namespace Lx {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Records every selection notification, bound as a member function the way
// windows bind their handlers.
struct Listener {
  std::vector<int32_t> calls;
  void OnSel(int32_t index) { calls.push_back(index); }
};

ListRow Row(std::string text, std::vector<std::string> subItems = {}) {
  ListRow r;
  r.text = std::move(text);
  r.subItems = std::move(subItems);
  return r;
}

struct ListFixture : ::testing::Test {
  CListView list;
  Listener listener;

  void Fill(int count) {
    for (int i = 0; i < count; ++i) list.AddRow(Row("fila " + std::to_string(i)));
  }
  Event Key(Key k, uint32_t mods = 0) {
    Event e;
    e.type = EventType::KeyDown;
    e.key = static_cast<uint16_t>(k);
    e.modifiers = mods;
    list.OnEvent(e);
    return e;
  }
  Event Mouse(EventType type, int32_t x, int32_t y, MouseButton b = MouseButton::Left, uint32_t mods = 0) {
    Event e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = b;
    e.modifiers = mods;
    list.OnEvent(e);
    return e;
  }
  Event Wheel(int32_t wheel) {
    Event e;
    e.type = EventType::Wheel;
    e.x = list.GetRect().x + 5;
    e.y = list.GetRect().y + 5;
    e.wheel = wheel;
    list.OnEvent(e);
    return e;
  }
};

// The certificate dialog's list: cards of four columns in 628 x 255.
struct CardList : ListFixture {
  void SetUp() override {
    list.SetRect({16, 40, 628, 255});
    list.SetViewMode(ListViewMode::Cards);
    list.SetColumns({"Certificado", "Origen", "Emisor", "Vencimiento"});
    list.OnSelectionChanged(&listener, &Listener::OnSel);
  }
};

TEST_F(CardList, CardMetricsAndScrollBarFromThreeCards) {
  EXPECT_EQ(list.CardHeight(), 90);
  EXPECT_EQ(list.RowHeight(), 90);
  EXPECT_EQ(list.ContentTop(), 40);  // no header in the card view
  Fill(2);
  EXPECT_EQ(list.VisibleRows(), 2);
  EXPECT_FALSE(list.ScrollBarShown());
  Fill(1);
  EXPECT_TRUE(list.ScrollBarShown());
  EXPECT_EQ(list.MaxTopRow(), 1);
  // Two whole cards and part of a third are painted.
  RecordingCanvas c;
  list.Paint(c);
  EXPECT_EQ(c.OfKind(OpKind::FillEllipse).size(), 3u);

  // A fixed card height wins; two columns give one value line.
  list.SetCardHeight(50);
  EXPECT_EQ(list.RowHeight(), 50);
  list.SetCardHeight(0);
  list.SetColumns({"a", "b"});
  EXPECT_EQ(list.RowHeight(), 20 + 22 + 16);
  list.SetViewMode(ListViewMode::Table);
  EXPECT_EQ(list.RowHeight(), 28);
}

TEST_F(CardList, CardDrawsAvatarTitleAndLabelledValues) {
  list.SetUntitledCardText("(sin cert)");
  list.AddRow(Row("Juan Perez", {"DNIe", "", std::string(40, 'x')}));
  list.AddRow(Row(""));
  RecordingCanvas c;
  list.Paint(c);

  auto cards = c.OfKind(OpKind::FillRoundRect);
  ASSERT_GE(cards.size(), 1u);
  EXPECT_EQ(cards[0].rect, (Rect{24, 45, 598, 80}));
  auto avatars = c.OfKind(OpKind::FillEllipse);
  ASSERT_EQ(avatars.size(), 2u);
  EXPECT_EQ(avatars[0].rect, (Rect{34, 66, 38, 38}));
  EXPECT_EQ(avatars[0].color, (Color{16, 43, 94, 255}));
  EXPECT_EQ(avatars[1].color, (Color{22, 116, 184, 255}));

  std::vector<std::pair<std::string, Point>> texts;
  for (const auto& op : c.OfKind(OpKind::DrawText)) texts.emplace_back(op.text, op.from);
  // Initials centred in the avatar (12 x 12 with the fake metrics).
  EXPECT_THAT(texts, Contains(std::pair<std::string, Point>{"JP", {47, 79}}));
  EXPECT_THAT(texts, Contains(std::pair<std::string, Point>{"Juan Perez", {82, 51}}));
  EXPECT_THAT(texts, Contains(std::pair<std::string, Point>{"Origen:", {82, 71}}));
  EXPECT_THAT(texts, Contains(std::pair<std::string, Point>{"DNIe", {82 + 42 + 8, 71}}));
  EXPECT_THAT(texts, Contains(std::pair<std::string, Point>{"(---)", {82 + 42 + 8, 87}}));
  EXPECT_THAT(texts,
              Contains(std::pair<std::string, Point>{std::string(31, 'x') + "...", {82 + 72 + 8, 103}}));
  EXPECT_THAT(c.Texts(), Contains("(sin cert)"));
  // No table border in the card view.
  EXPECT_TRUE(c.OfKind(OpKind::DrawRect).empty());
}

TEST_F(CardList, SelectedAndHoveredCardColours) {
  Fill(2);
  list.SetSelection(1);
  Mouse(EventType::MouseMove, 100, 60);  // over card 0
  EXPECT_EQ(list.HoverRow(), 0);
  RecordingCanvas c;
  list.Paint(c);
  auto fills = c.OfKind(OpKind::FillRoundRect);
  auto borders = c.OfKind(OpKind::DrawRoundRect);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].color, (Color{246, 249, 255, 255}));
  EXPECT_EQ(borders[0].color, (Color{140, 162, 202, 255}));
  EXPECT_EQ(fills[1].color, (Color{232, 241, 255, 255}));
  EXPECT_EQ(borders[1].color, (Color{9, 89, 204, 255}));
}

TEST_F(CardList, ValuesOfUnnamedColumnsGoUnlabelled) {
  list.SetColumns({});
  list.SetCardHeight(200);  // room for many lines
  list.AddRow(Row("t", {"a", "b", "c"}));
  RecordingCanvas c;
  list.Paint(c);
  // No columns: one value line, at the text's left edge.
  std::vector<std::pair<std::string, Point>> texts;
  for (const auto& op : c.OfKind(OpKind::DrawText)) texts.emplace_back(op.text, op.from);
  const Point title =
      std::find_if(texts.begin(), texts.end(), [](auto& t) { return t.first == "t"; })->second;
  EXPECT_THAT(texts, Contains(std::pair<std::string, Point>{"a", {title.x, title.y + 20}}));
  EXPECT_THAT(c.Texts(), Not(Contains("b")));

  list.SetColumns({"", "Uno", "", "", "", ""});
  list.Clear();
  list.AddRow(Row("t", {"1", "2", "3", "4", "5"}));
  c.Clear();
  list.Paint(c);
  const auto all = c.Texts();
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& t) { return t.back() == ':'; }), 1);
  EXPECT_THAT(all, Contains("Uno:"));
  for (const char* value : {"1", "2", "3", "4", "5"}) EXPECT_THAT(all, Contains(value));
}

// The focus shows as a ring in the focus colour, gone when it moves on.
TEST(CardListInWindow, FocusRing) {
  CWindow window;
  CListView* list = window.CreateListView({16, 40, 628, 255});
  list->SetViewMode(ListViewMode::Cards);
  auto rings = [&] {
    RecordingCanvas canvas;
    list->Paint(canvas);
    size_t n = 0;
    for (const auto& op : canvas.OfKind(OpKind::DrawRoundRect)) n += op.color == Color{0, 120, 215, 255};
    return n;
  };
  EXPECT_EQ(rings(), 0u);
  window.FocusControl(list);
  EXPECT_EQ(rings(), 1u);
  window.FocusControl(nullptr);
  EXPECT_EQ(rings(), 0u);
}

TEST(CardText, Initials) {
  struct Case {
    const char* title;
    const char* initials;
  } cases[] = {
      {"juan perez", "JP"},
      {"Certificado", "CE"},
      {"ñusta", "\xc3\x91U"},  // Latin-1 letters upper-case as whole characters
      {"élan ñu", "\xc3\x89\xc3\x91"},
      {"  ana", "AN"},  // leading blanks skipped
      {"x", "X"},
      {"ana ", "AN"},  // a final space starts no second word
      {"÷a",
       "\xc3\xb7"
       "A"},  // the division sign is no letter
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CardInitials(c.title), c.initials) << c.title;
}

TEST(CardText, ValuesAreShortenedByCharacters) {
  EXPECT_EQ(CardValueText(""), "(---)");
  EXPECT_EQ(CardValueText(std::string(34, 'a')), std::string(34, 'a'));
  EXPECT_EQ(CardValueText(std::string(35, 'a')), std::string(31, 'a') + "...");
  // Two-byte letters are never cut in half.
  std::string n;
  for (int i = 0; i < 40; ++i) n += "\xc3\xb1";
  EXPECT_EQ(CardValueText(n), n.substr(0, 62) + "...");
}

struct TableList : ListFixture {
  void SetUp() override {
    list.SetRect({10, 20, 300, 200});
    list.OnSelectionChanged(&listener, &Listener::OnSel);
  }
};

TEST_F(TableList, MetricsAndRowAtPoint) {
  list.SetColumns({"A", "B"});
  Fill(20);
  EXPECT_EQ(list.ContentTop(), 50);
  EXPECT_EQ(list.ViewHeight(), 170);
  EXPECT_EQ(list.VisibleRows(), 6);
  EXPECT_EQ(list.MaxTopRow(), 14);
  EXPECT_EQ(list.RowAt({0, 49}), -1);    // header
  EXPECT_EQ(list.RowAt({-500, 50}), 0);  // x is not tested
  EXPECT_EQ(list.RowAt({20, 50 + 28 * 3}), 3);
  EXPECT_EQ(list.RowAt({20, 220}), -1);
  list.SetTopRow(99);
  EXPECT_EQ(list.TopRow(), 14);
  EXPECT_EQ(list.RowAt({20, 50}), 14);

  list.SetViewMode(ListViewMode::Plain);  // no header outside the table view
  EXPECT_EQ(list.ContentTop(), 20);
  EXPECT_EQ(list.TopRow(), 0);
}

// A plain list that wraps: a row wider than the list is broken at spaces
// onto further, indented lines inside its width; the row stays one item
// (clicks, keys and its accessible name), taller, and the rows below move
// down; scrolling to the last row shows it whole.
TEST_F(TableList, WrappedRowsKeepEveryWordInsideTheList) {
  list.SetViewMode(ListViewMode::Plain);
  list.SetWrapLines(true);
  list.SetFollowNewRows(false);
  std::string longRow = "  Sello de tiempo:";
  for (int i = 0; i < 20; ++i) longRow += " palabra" + std::to_string(i);
  list.AddRow(Row("corta"));
  list.AddRow(Row(longRow));
  Fill(12);
  RecordingCanvas c;
  list.Paint(c);
  EXPECT_EQ(list.LinesOf(0), 1);
  const int32_t lines = list.LinesOf(1);
  ASSERT_GE(lines, 3);
  // Every line inside the list, left of the scroll bar; every word drawn once.
  const Rect r = list.GetRect();
  std::string drawn;
  std::vector<int32_t> lefts;
  for (const auto& op : c.OfKind(OpKind::DrawText)) {
    EXPECT_GE(op.from.x, r.x) << op.text;
    EXPECT_LE(op.from.x + RecordingCanvas::TextSize(op.text, op.size).width, r.x + r.width - 12) << op.text;
    if (op.text.find("palabra") != std::string::npos || op.text.find("Sello") != std::string::npos) {
      drawn += op.text + " ";
      lefts.push_back(op.from.x);
    }
  }
  std::istringstream want(longRow), got(drawn);
  EXPECT_EQ(std::vector<std::string>(std::istream_iterator<std::string>(want), {}),
            std::vector<std::string>(std::istream_iterator<std::string>(got), {}));
  ASSERT_EQ(lefts.size(), static_cast<size_t>(lines));
  for (size_t i = 1; i < lefts.size(); ++i) EXPECT_GT(lefts[i], lefts[0]) << "continuation indented";
  // The row is one item, as tall as its lines.
  const AccessibleInfo item = list.DescribeItem(1);
  EXPECT_EQ(item.name, longRow);
  EXPECT_EQ(item.rect.height, 28 + (lines - 1) * 18);
  EXPECT_EQ(list.RowAt({20, item.rect.y + item.rect.height - 1}), 1);
  EXPECT_EQ(list.RowAt({20, item.rect.y + item.rect.height}), 2);
  Mouse(EventType::ButtonDown, 20, item.rect.y + item.rect.height - 2);
  EXPECT_EQ(list.Current(), 1);
  Key(Key::Down);
  EXPECT_EQ(list.Current(), 2);
  // The last row scrolled into view is wholly inside the list.
  Key(Key::End);
  list.Paint(c);
  const AccessibleInfo last = list.DescribeItem(13);
  EXPECT_TRUE(last.Has(AccessibleState::Visible));
  EXPECT_LE(last.rect.y + last.rect.height, r.y + r.height);
  EXPECT_EQ(list.TopRow(), list.MaxTopRow());
  // Without wrapping the same row is one line, cut at the list's edge.
  list.SetWrapLines(false);
  EXPECT_EQ(list.LinesOf(1), 1);
}

TEST_F(TableList, ThumbGeometry) {
  list.SetViewMode(ListViewMode::Plain);
  Fill(20);  // total 560 in a view of 200: thumb 200*200/560 = 71
  EXPECT_EQ(list.ThumbHeight(), 71);
  list.SetTopRow(0);
  EXPECT_EQ(list.ThumbTop(), 20);
  list.SetTopRow(13);  // max; scrolled = min(360, 364)
  EXPECT_EQ(list.ThumbTop(), 20 + 129);
  list.Clear();
  Fill(200);  // tiny ratio: the thumb keeps 24 pixels
  EXPECT_EQ(list.ThumbHeight(), 24);
}

TEST_F(TableList, PaintsHeaderShadingSelectionAndBorder) {
  list.SetColumns({"Uno", "Dos"});
  list.AddRow(Row("r0", {"s0"}));
  list.AddRow(Row("r1"));
  list.AddRow(Row("r2"));
  list.SetSelection(2);
  RecordingCanvas c;
  list.Paint(c);

  auto texts = c.OfKind(OpKind::DrawText);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Uno");
  EXPECT_TRUE(texts[0].bold);
  EXPECT_EQ(texts[0].from, (Point{16, 28}));
  EXPECT_EQ(texts[1].text, "Dos");
  EXPECT_EQ(texts[1].from, (Point{216, 28}));  // first column 200 wide
  EXPECT_THAT(c.Texts(), Contains("s0"));

  std::vector<Color> rowFills;
  for (const auto& op : c.OfKind(OpKind::FillRect))
    if (op.rect.height == 28) rowFills.push_back(op.color);
  EXPECT_THAT(rowFills,
              ElementsAre(Color{255, 255, 255, 255}, Color{245, 245, 250, 255}, Color{0, 120, 215, 60}));
  auto border = c.OfKind(OpKind::DrawRect);
  ASSERT_EQ(border.size(), 1u);
  EXPECT_EQ(border[0].rect, list.GetRect());
  // A grid line under every row but the last.
  int rowLines = 0;
  for (const auto& op : c.OfKind(OpKind::DrawLine))
    if (op.from.y == op.to.y && op.from.y > 50) ++rowLines;
  EXPECT_EQ(rowLines, 2);
}

TEST_F(TableList, RowPainterReplacesBuiltInRows) {
  list.SetViewMode(ListViewMode::Plain);
  Fill(2);
  list.SetSelection(1);
  std::vector<std::string> painted;
  list.SetRowPainter([&](CCanvas&, const ListRow& row, const Rect& r, int32_t index, bool selected, bool) {
    painted.push_back(row.text + "@" + std::to_string(r.y) + "#" + std::to_string(index) +
                      (selected ? "*" : ""));
  });
  RecordingCanvas c;
  list.Paint(c);
  EXPECT_THAT(painted, ElementsAre("fila 0@20#0", "fila 1@48#1*"));
  EXPECT_THAT(c.Texts(), Not(Contains("fila 0")));
}

TEST_F(TableList, KeysMoveTheCurrentRow) {
  EXPECT_FALSE(Key(Key::Down).handled);  // no rows: ignored
  Fill(20);                              // 6 visible rows (plain header of the table view)
  EXPECT_TRUE(Key(Key::Down).handled);
  EXPECT_EQ(list.Current(), 0);
  EXPECT_THAT(listener.calls, ElementsAre(0));

  list.Clear();
  Fill(20);
  listener.calls.clear();
  Key(Key::Up);  // from none, Up also selects row 0
  EXPECT_EQ(list.Current(), 0);
  Key(Key::Up);  // already at 0: no new notification
  Key(Key::PageDown);
  EXPECT_EQ(list.Current(), 6);
  Key(Key::End);
  EXPECT_EQ(list.Current(), 19);
  EXPECT_EQ(list.TopRow(), 14);  // scrolled into view
  Key(Key::PageUp);
  EXPECT_EQ(list.Current(), 13);
  Key(Key::Home);
  EXPECT_EQ(list.Current(), 0);
  EXPECT_EQ(list.TopRow(), 0);
  EXPECT_THAT(listener.calls, ElementsAre(0, 6, 19, 13, 0));
  EXPECT_THAT(list.Selection(), ElementsAre(0));

  for (auto k : {Key::Left, Key::Right, Key::Enter, Key::Escape})
    EXPECT_FALSE(Key(k).handled) << static_cast<int>(k);
}

TEST_F(TableList, ClicksSelectWithLeftButtonOnly) {
  Fill(3);
  EXPECT_FALSE(Mouse(EventType::ButtonDown, 30, 50 + 28 + 3, MouseButton::Right).handled);
  EXPECT_EQ(list.Current(), -1);
  EXPECT_TRUE(Mouse(EventType::ButtonDown, 30, 50 + 28 + 3).handled);
  EXPECT_EQ(list.Current(), 1);
  EXPECT_THAT(listener.calls, ElementsAre(1));
  EXPECT_FALSE(Mouse(EventType::ButtonDown, 30, 50 + 28 * 5).handled);  // below the rows
  EXPECT_EQ(list.Current(), 1);
  EXPECT_TRUE(Mouse(EventType::DoubleClick, 30, 55).handled);
  EXPECT_FALSE(Mouse(EventType::DoubleClick, 30, 210).handled);
  EXPECT_EQ(list.Current(), 1);  // a double click selects nothing by itself

  // Hover follows the pointer without consuming the move.
  EXPECT_FALSE(Mouse(EventType::MouseMove, 30, 55).handled);
  EXPECT_EQ(list.HoverRow(), 0);
  Mouse(EventType::MouseMove, kOutsidePointer, kOutsidePointer);
  EXPECT_EQ(list.HoverRow(), -1);
}

TEST_F(TableList, MultipleSelectionWithControlAndShift) {
  list.SetMultipleSelection(true);
  Fill(6);
  auto rowY = [](int row) { return 50 + 28 * row + 5; };
  Mouse(EventType::ButtonDown, 30, rowY(1));
  Mouse(EventType::ButtonDown, 30, rowY(3), MouseButton::Left, Mod::Control);
  EXPECT_THAT(list.Selection(), ElementsAre(1, 3));
  Mouse(EventType::ButtonDown, 30, rowY(1), MouseButton::Left, Mod::Control);
  EXPECT_THAT(list.Selection(), ElementsAre(3));
  Mouse(EventType::ButtonDown, 30, rowY(5), MouseButton::Left, Mod::Shift);
  EXPECT_THAT(list.Selection(), ElementsAre(3, 4, 5));
  EXPECT_EQ(list.Current(), 5);
}

TEST_F(TableList, SetSelectionAndClear) {
  Fill(3);
  list.SetSelection(3);
  list.SetSelection(-2);
  EXPECT_TRUE(listener.calls.empty());
  list.SetSelection(2);
  list.SetSelection(-1);
  EXPECT_THAT(listener.calls, ElementsAre(2, -1));
  EXPECT_TRUE(list.Selection().empty());
  list.SetSelection(1);
  list.Clear();
  EXPECT_EQ(list.Current(), -1);
  EXPECT_TRUE(list.Selection().empty());
  EXPECT_THAT(listener.calls, ElementsAre(2, -1, 1));  // Clear does not notify
}

TEST_F(TableList, WheelScrollsThreeRowsPerStep) {
  list.SetViewMode(ListViewMode::Plain);  // 7 visible rows
  list.SetFollowNewRows(false);
  Fill(50);
  struct Case {
    int32_t wheel;
    int32_t expectedTop;
  } cases[] = {
      {-1, 3},                    // one step down
      {-240, 9},                  // two notches of 120
      {-50, 18},                  // large values are limited to 3 steps
      {110, 15},                  // less than a notch still scrolls one step
      {3, 6},    {1, 3}, {9, 0},  // clamped at the top
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Wheel(c.wheel).handled);
    EXPECT_EQ(list.TopRow(), c.expectedTop) << c.wheel;
  }
  for (int i = 0; i < 10; ++i) Wheel(-1000);
  EXPECT_EQ(list.TopRow(), list.MaxTopRow());
}

TEST_F(TableList, PlainViewFollowsNewRows) {
  list.SetViewMode(ListViewMode::Plain);
  Fill(10);
  EXPECT_EQ(list.TopRow(), 3);
  list.SetFollowNewRows(false);
  list.SetTopRow(0);
  Fill(1);
  EXPECT_EQ(list.TopRow(), 0);
}

TEST_F(TableList, DraggingTheThumb) {
  list.SetViewMode(ListViewMode::Plain);  // view 200, 7 rows visible
  list.SetFollowNewRows(false);
  Fill(20);  // thumb 71 high at y 20
  const int32_t strip = 10 + 300 - 5;
  // Press on the thumb 10 pixels below its top, then drag down.
  EXPECT_TRUE(Mouse(EventType::ButtonDown, strip, 30).handled);
  EXPECT_EQ(list.Current(), -1);
  EXPECT_TRUE(Mouse(EventType::MouseMove, strip, 30 + 64).handled);
  // fraction = 64 / 129; pixels = 360 * 64 / 129 = 178; top = 178 / 28 = 6
  EXPECT_EQ(list.TopRow(), 6);
  EXPECT_TRUE(Mouse(EventType::MouseMove, -100, 5000).handled);  // far below: the end
  EXPECT_EQ(list.TopRow(), 12);                                  // 360 / 28
  EXPECT_TRUE(Mouse(EventType::ButtonUp, strip, 5000).handled);
  EXPECT_FALSE(Mouse(EventType::MouseMove, strip, 30).handled);  // drag over
  EXPECT_EQ(list.TopRow(), 12);

  // A press in the track below the thumb jumps so the thumb centre follows.
  list.SetTopRow(0);
  Mouse(EventType::ButtonDown, strip, 20 + 150);
  // fraction = (170 - 35 - 20) / 129; pixels = 360 * 115 / 129 = 320; top 11
  EXPECT_EQ(list.TopRow(), 11);
  Mouse(EventType::ButtonUp, strip, 170);

  // Without a scroll bar the strip is an ordinary part of the rows.
  list.Clear();
  Fill(2);
  EXPECT_TRUE(Mouse(EventType::ButtonDown, strip, 25).handled);
  EXPECT_EQ(list.Current(), 0);
}

}  // namespace
}  // namespace Lx
