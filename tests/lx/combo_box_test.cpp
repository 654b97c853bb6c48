// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/combo_box.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lx/app.h"
#include "lx/edit.h"
#include "lx/window.h"
#include "tests/fakes/lx_fake_backend.h"
#include "tests/fakes/lx_recording_canvas.h"

namespace Lx {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Checks the combo box through the window's event routing: where its list opens, how clicks, keys
// and the wheel move the selection, what the window still receives, and what is painted. The test
// window records selection notices and the keys and presses that no control took, so a test can
// tell who handled an event. It is never created on a platform; events go straight into its
// routing. The five shared items at 26 pixels each make a list 130 high, the figure behind the
// placement and painting checks.
const std::vector<std::string> kFive{"uno", "dos", "tres", "cuatro", "cinco"};

// A window holding one combo box, driven through the window's routing as
// the backend would; window-level keys are recorded.
class ComboWindow : public CWindow {
 public:
  CComboBox* combo = nullptr;
  std::vector<int32_t> selections;
  std::vector<Key> windowKeys;
  int windowPresses = 0;

  // The window is 400 by 300, and its height decides whether the list opens below or above. Tests
  // that need other room call SetRect afterwards.
  explicit ComboWindow(Rect comboRect, std::vector<std::string> items = kFive) {
    SetRect({0, 0, 400, 300});
    combo = CreateComboBox(items, comboRect);
    // Connected right after creation, so selections a test makes from code are recorded as well.
    combo->OnSelectionChanged(this, &ComboWindow::OnSel);
  }
  void OnSel(int32_t index) { selections.push_back(index); }
  void OnKeyDown(Key key, uint32_t) override { windowKeys.push_back(key); }
  void OnLButtonDown(uint32_t, const Point&) override { ++windowPresses; }

  // Builds one event, routes it and returns it as routing left it.
  Event Send(EventType type, Point p = {}, Key key = Key::None, int32_t wheel = 0) {
    Event e;
    e.type = type;
    e.x = p.x;
    e.y = p.y;
    e.key = static_cast<uint16_t>(key);
    e.wheel = wheel;
    RouteEvent(e);
    return e;
  }
  void Click(Point p) {
    Send(EventType::ButtonDown, p);
    Send(EventType::ButtonUp, p);
  }
};

// Centre of item `i` of an open list that lies below the box.
Point ItemBelow(const CComboBox& c, int i) {
  const Rect& r = c.GetRect();
  // i counts rows on screen, not items: in a list scrolled to item 3, row 7 is item 10.
  return {r.x + 20, r.y + r.height + i * c.ItemHeight() + 5};
}

TEST(ComboBox, ListPlacementBelowOrAbove) {
  struct Case {
    int32_t boxY;
    int32_t expectedListY;
  } cases[] = {
      {50, 80},    // room below
      {150, 20},   // 120 px left below (< 130), 150 above: opens above
      {100, 130},  // 170 px below: still below
      {120, 150},  // 150 below: still below (list bottom 280 within 300)
      {145, 15},   // 125 below and 145 above: above
  };
  for (const Case& c : cases) {
    ComboWindow w({10, c.boxY, 200, 30});
    // The list starts at the box's lower edge, boxY + 30, or ends at its top, boxY - 130. At boxY
    // 150 only 300 - 180 = 120 pixels remain below, so it opens at 150 - 130 = 20.
    const Rect list = w.combo->ListRect();
    EXPECT_EQ(list.height, 130) << c.boxY;  // five items of 26
    EXPECT_EQ(list.x, 10);
    EXPECT_EQ(list.width, 200);
    EXPECT_EQ(list.y, c.expectedListY) << c.boxY;
  }
  // Too close to both edges: it stays below.
  ComboWindow tight({10, 100, 200, 30}, std::vector<std::string>(8, "x"));
  // Eight items need 208 pixels, but only 250 - 130 = 120 are left below and 100 above. With no
  // side large enough, below wins.
  tight.SetRect({0, 0, 400, 250});
  EXPECT_EQ(tight.combo->ListRect().height, 208);
  EXPECT_EQ(tight.combo->ListRect().y, 130);
  // No items: no list.
  ComboWindow empty({10, 10, 200, 30}, {});
  EXPECT_EQ(empty.combo->ListRect().height, 0);
}

TEST(ComboBox, ClickOpensClickOnItemSelectsAndCloses) {
  ComboWindow w({10, 10, 200, 30});
  w.Click({50, 20});
  EXPECT_TRUE(w.combo->IsOpen());
  // The window keeps the open combo box as its popup, which lets clicks on the list reach it
  // although the list lies outside the box.
  EXPECT_EQ(w.Popup(), w.combo);
  EXPECT_TRUE(w.combo->PaintsOnTop());
  EXPECT_FALSE(w.combo->IsPressed());

  w.Send(EventType::MouseMove, ItemBelow(*w.combo, 2));
  EXPECT_EQ(w.combo->HoveredItem(), 2);
  w.Click(ItemBelow(*w.combo, 2));
  EXPECT_FALSE(w.combo->IsOpen());
  EXPECT_EQ(w.Popup(), nullptr);
  EXPECT_EQ(w.combo->Selected(), 2);

  // The same item again still notifies.
  w.Click({50, 20});
  w.Click(ItemBelow(*w.combo, 2));
  // Notices follow the choice, not a change of value, so a listener must cope with the same index
  // twice.
  EXPECT_THAT(w.selections, ElementsAre(2, 2));

  // A click on the box of an open list closes it without choosing.
  w.Click({50, 20});
  w.Click({50, 20});
  EXPECT_FALSE(w.combo->IsOpen());
  EXPECT_THAT(w.selections, ElementsAre(2, 2));
  // None of these clicks reached the window handler, not even those on the list, below the box.
  EXPECT_EQ(w.windowPresses, 0);
}

TEST(ComboBox, ClickOutsideClosesAndReachesTheControlBelow) {
  ComboWindow w({10, 10, 200, 30});
  CEdit* edit = w.CreateEdit("", {250, 10, 100, 30});
  w.Click({50, 20});
  ASSERT_TRUE(w.combo->IsOpen());
  // One press does two things: it closes the list, and then it is routed to the edit under the
  // pointer as if no list had been open.
  w.Send(EventType::ButtonDown, {260, 20});
  EXPECT_FALSE(w.combo->IsOpen());
  EXPECT_EQ(w.Focus(), edit);  // the press reached the edit
  EXPECT_TRUE(edit->IsFocused());
  EXPECT_FALSE(w.combo->IsFocused());
  w.Send(EventType::ButtonUp, {260, 20});

  // A press on empty window space reaches the window handler.
  w.Click({50, 20});
  w.Send(EventType::ButtonDown, {300, 250});
  EXPECT_FALSE(w.combo->IsOpen());
  EXPECT_EQ(w.windowPresses, 1);
  // Closing the list by a press elsewhere chooses nothing and notifies no one.
  EXPECT_TRUE(w.selections.empty());
}

TEST(ComboBox, KeysOpenSelectAndLeaveEnterEscapeToTheWindowWhenClosed) {
  ComboWindow w({10, 10, 200, 30});
  w.SetFocus(w.combo);
  w.Send(EventType::KeyDown, {}, Key::Enter);
  w.Send(EventType::KeyDown, {}, Key::Escape);
  EXPECT_THAT(w.windowKeys, ElementsAre(Key::Enter, Key::Escape));

  // Down both opens the list and selects the first item, as nothing was selected.
  w.Send(EventType::KeyDown, {}, Key::Down);  // closed, nothing selected
  EXPECT_TRUE(w.combo->IsOpen());
  EXPECT_EQ(w.combo->Selected(), 0);
  w.Send(EventType::KeyDown, {}, Key::Up);  // stays at the first
  w.Send(EventType::KeyDown, {}, Key::Down);
  EXPECT_EQ(w.combo->Selected(), 1);
  // The Up at the first item moved nothing yet notified again, hence the second 0.
  EXPECT_THAT(w.selections, ElementsAre(0, 0, 1));
  w.Send(EventType::KeyDown, {}, Key::Escape);
  EXPECT_FALSE(w.combo->IsOpen());
  EXPECT_EQ(w.windowKeys.size(), 2u);  // the open list took Escape

  ComboWindow up({10, 10, 200, 30});
  up.SetFocus(up.combo);
  up.Send(EventType::KeyDown, {}, Key::Up);  // nothing selected: the last item
  EXPECT_EQ(up.combo->Selected(), 4);
  up.Send(EventType::KeyDown, {}, Key::Enter);
  EXPECT_FALSE(up.combo->IsOpen());
  up.Send(EventType::KeyDown, {}, Key::Left);
  // Enter is missing here because the open list used it to close. Left means nothing to the combo
  // box and passes to the window.
  EXPECT_THAT(up.windowKeys, ElementsAre(Key::Left));
}

TEST(ComboBox, LongListScrollsByKeysAndWheel) {
  std::vector<std::string> items;
  for (int i = 0; i < 12; ++i) items.push_back("item " + std::to_string(i));
  ComboWindow w({10, 10, 200, 30}, items);
  // Makes the window high enough for the eight visible rows, 8 * 26 = 208 pixels, to fit below the
  // box.
  w.SetRect({0, 0, 400, 600});
  w.SetFocus(w.combo);
  w.combo->SetSelection(10);
  w.combo->OpenList();
  // Opening scrolls just far enough to show the selection: eight rows ending at item 10 start at
  // 10 - 7 = 3.
  EXPECT_EQ(w.combo->FirstVisible(), 3);  // the selection is the last visible row
  EXPECT_EQ(w.combo->ItemAt(ItemBelow(*w.combo, 7)), 10);

  const Point inList = ItemBelow(*w.combo, 1);
  EXPECT_TRUE(w.combo->IsOpen());
  w.Send(EventType::Wheel, inList, Key::None, 1);
  EXPECT_EQ(w.combo->FirstVisible(), 2);
  w.Send(EventType::Wheel, inList, Key::None, 240);  // two notches
  EXPECT_EQ(w.combo->FirstVisible(), 0);
  w.Send(EventType::Wheel, inList, Key::None, -50);
  EXPECT_EQ(w.combo->FirstVisible(), 4);  // clamped to 12 - 8
  // The wheel moved the view but not the selection, so Up goes on from item 10 and reaches 6,
  // still visible with the first row at 4. Three more presses reach item 3, above the view, and
  // pull the list up.
  for (int i = 0; i < 4; ++i) w.Send(EventType::KeyDown, {}, Key::Up);
  EXPECT_EQ(w.combo->Selected(), 6);
  for (int i = 0; i < 3; ++i) w.Send(EventType::KeyDown, {}, Key::Up);
  EXPECT_EQ(w.combo->FirstVisible(), 3);  // item 3 brought into view

  w.combo->CloseList();
  Event e;
  e.type = EventType::Wheel;
  e.wheel = 1;
  // Calls the control directly, so the handled flag shows the combo box's own answer and not that
  // of the window's routing.
  w.combo->OnEvent(e);
  EXPECT_FALSE(e.handled);  // closed: the wheel is not ours
}

TEST(ComboBox, ItemsAndSelectionRules) {
  ComboWindow w({10, 10, 200, 30});
  // Five items allow indexes up to 4. Both 5 and -2 are ignored, without a notice.
  w.combo->SetSelection(5);
  w.combo->SetSelection(-2);
  EXPECT_TRUE(w.selections.empty());
  w.combo->SetSelection(4);
  w.combo->SetItems({"a", "b"});
  // Index 4 no longer exists with two items, so the selection drops to the last one, 1. Changing
  // the items is not a choice by the user, so nothing is notified.
  EXPECT_EQ(w.combo->Selected(), 1);  // kept in range, no notification
  EXPECT_THAT(w.selections, ElementsAre(4));
  w.combo->OpenList();
  // Emptying an open list must also close it and clear the window's popup; otherwise input would
  // still go to a list with no rows. ClearItems below follows the same rule.
  w.combo->SetItems({});
  EXPECT_EQ(w.combo->Selected(), -1);
  EXPECT_FALSE(w.combo->IsOpen());
  EXPECT_EQ(w.Popup(), nullptr);
  w.combo->OpenList();  // nothing to open
  EXPECT_FALSE(w.combo->IsOpen());
  w.combo->AddItem("c");
  w.combo->SetSelection(0);
  w.combo->OpenList();
  w.combo->ClearItems();
  EXPECT_EQ(w.combo->Selected(), -1);
  EXPECT_EQ(w.Popup(), nullptr);
}

TEST(ComboBox, FocusLossClosesAndDestructionUnregistersThePopup) {
  ComboWindow w({10, 10, 200, 30});
  w.Click({50, 20});
  ASSERT_EQ(w.Popup(), w.combo);
  w.FocusControl(nullptr);
  EXPECT_FALSE(w.combo->IsOpen());
  EXPECT_FALSE(w.combo->IsFocused());

  w.combo->OpenList();
  ASSERT_EQ(w.Popup(), w.combo);
  // The combo box is removed while its list is open, so the window must forget it as popup; later
  // events would otherwise be routed to a control it no longer has.
  w.RemoveControl(w.combo, true);
  EXPECT_EQ(w.Popup(), nullptr);
}

TEST(ComboBox, PaintsBoxAndOpenList) {
  ComboWindow w({10, 10, 200, 30});
  w.combo->placeholder = "elige";
  RecordingCanvas closed;
  w.combo->Paint(closed);
  auto texts = closed.OfKind(OpKind::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "elige");
  EXPECT_EQ(texts[0].color, (Color{112, 112, 112, 255}));
  EXPECT_EQ(texts[0].from, (Point{18, 10 + (30 - 14) / 2 - 2}));
  // The clip is 2 pixels inside the box on the left and ends at x 190, so a long text cannot run
  // into the arrow, whose dividing line stands at x 192.
  EXPECT_EQ(texts[0].clip, (Rect{12, 12, 178, 26}));
  auto frame = closed.OfKind(OpKind::DrawRoundRect);
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].color, (Color{170, 170, 170, 255}));
  auto lines = closed.OfKind(OpKind::DrawLine);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].from, (Point{192, 15}));
  // The two strokes of the arrow meet at its tip, 201,27, and rise 4 pixels to either side.
  EXPECT_EQ(lines[1].from, (Point{201, 27}));
  EXPECT_EQ(lines[1].to, (Point{197, 23}));
  EXPECT_EQ(lines[2].to, (Point{205, 23}));

  w.combo->SetSelection(1);
  w.combo->OpenList();
  w.Send(EventType::MouseMove, ItemBelow(*w.combo, 3));
  RecordingCanvas open;
  w.combo->Paint(open);
  // The first "dos" is the selection shown in the box; the five rows of the list follow.
  EXPECT_THAT(open.Texts(), ElementsAre("dos", "uno", "dos", "tres", "cuatro", "cinco"));
  EXPECT_EQ(open.OfKind(OpKind::DrawRoundRect)[0].color, (Color{0, 120, 215, 255}));
  std::vector<std::pair<int32_t, Color>> fills;
  for (const auto& op : open.OfKind(OpKind::FillRect)) fills.emplace_back(op.rect.y, op.color);
  // The white list background comes first, at y 40. Row 1 is selected, at 40 + 26 = 66, and row 3
  // is hovered, at 40 + 78 = 118, with a fainter tint of the same blue.
  EXPECT_THAT(fills, ElementsAre(std::pair<int32_t, Color>{40, {255, 255, 255, 255}},
                                 std::pair<int32_t, Color>{66, {0, 120, 215, 60}},
                                 std::pair<int32_t, Color>{118, {0, 120, 215, 40}}));
  auto outline = open.OfKind(OpKind::DrawRect);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0].rect, (Rect{10, 40, 200, 130}));
}

}  // namespace
}  // namespace Lx
