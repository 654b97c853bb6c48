// SPDX-License-Identifier: GPL-3.0-or-later
// Button states, click rules and looks; label lines and colours.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lx/app.h"
#include "lx/button.h"
#include "lx/label.h"
#include "lx/window.h"
#include "tests/fakes/lx_fake_backend.h"

namespace Lx {
namespace {

// Checks buttons and labels by feeding mouse and key input through the fake window and by
// comparing the drawing operations a recording canvas collects. The fixture's button covers 10,10
// to 110,40, so {20,20} is inside it and {300,300} outside. Painting goes straight to a canvas,
// which lets a test change a style and read the resulting operations at once. The label tests
// reuse this fixture, so their window also holds the "Firmar" button. Expected positions rest on
// the canvas's text measure: half the font size, rounded down, per character, and lines as high as
// the font size.
class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(win.Create());
    button = win.CreateButton("Firmar", {10, 10, 100, 30});
    button->OnClick([this] { ++clicks; });
  }
  FakeWindowImpl& Impl() { return FakeWindowImpl::Of(win); }
  std::vector<CanvasOp> PaintButton() {
    RecordingCanvas c;
    button->Paint(c);
    return c.Ops();
  }

  LxApp app{0, nullptr, Fake::MakePlatform()};
  CWindow win;
  CButton* button = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, ClickInsideFiresAfterStateChange) {
  bool pressedDuringClick = true;
  // Replaces the handler from SetUp; were both kept, one click would count 2. The new one looks at
  // the button from inside the callback, where the pressed state must already be cleared.
  button->OnClick([&] {
    pressedDuringClick = button->IsPressed();
    ++clicks;
  });
  Impl().Press({20, 20});
  EXPECT_EQ(button->State(), VisualState::Pressed);
  Impl().Release({20, 20});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(pressedDuringClick);
}

TEST_F(ButtonTest, DragOutAndReleaseOutsideFiresNothing) {
  Impl().Press({20, 20});
  // The button holds the press while the pointer is away, so the release reaches it and clears the
  // pressed state without a click.
  Impl().Move({300, 300});
  Impl().Release({300, 300});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_FALSE(button->IsHovered());
}

// A click needs the press to start on the button; a release over it is not enough.
TEST_F(ButtonTest, PressOutsideThenReleaseInsideFiresNothing) {
  Impl().Press({300, 300});
  Impl().Move({20, 20});
  Impl().Release({20, 20});
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, VisualStatePriority) {
  EXPECT_EQ(button->State(), VisualState::Normal);
  Impl().Move({20, 20});
  Impl().Press({20, 20});
  Impl().Release({20, 20});  // focused and hovered
  // The button is both focused and hovered here, and hover wins. Focus shows only once the pointer
  // leaves, and disabled comes before both.
  EXPECT_EQ(button->State(), VisualState::Hover);
  Impl().Leave();
  EXPECT_EQ(button->State(), VisualState::Focused);
  button->SetEnabled(false);
  PaintButton();
  EXPECT_EQ(button->State(), VisualState::Disabled);
}

// Enter on a focused button presses that button (Cancelar cancels); only
// without a focused button does it reach the window's default action.
TEST_F(ButtonTest, SpaceAndEnterClickTheFocusedButtonOtherwiseEnterReachesWindow) {
  // Records the keys that get as far as the window, so the test can tell which ones the focused
  // button kept.
  struct KeyWindow : CWindow {
    std::vector<Key> keys;
    void OnKeyDown(Key k, uint32_t) override { keys.push_back(k); }
  } w;
  ASSERT_TRUE(w.Create());
  int n = 0;
  auto* b = w.CreateButton("Cancelar", {0, 0, 100, 30});
  b->OnClick([&] { ++n; });
  auto& impl = FakeWindowImpl::Of(w);
  impl.TypeText(" ");
  impl.PressKey(Key::Enter);
  EXPECT_EQ(n, 0) << "not focused yet";
  // Typed text arrives as a key press with Key::None; with nothing focused, both presses reach the
  // window.
  EXPECT_EQ(w.keys, (std::vector<Key>{Key::None, Key::Enter}));
  impl.PressKey(Key::Tab);
  impl.TypeText(" ");
  EXPECT_EQ(n, 1);
  impl.PressKey(Key::Enter);
  EXPECT_EQ(n, 2);
  // Since the last check the list has gained a Key::None but no second Enter: the focused button
  // used Enter itself.
  EXPECT_EQ(w.keys, (std::vector<Key>{Key::None, Key::Enter, Key::None}));
  b->SetEnabled(false);
  impl.PressKey(Key::Enter);
  EXPECT_EQ(n, 2);
}

TEST_F(ButtonTest, FocusLostClearsPressed) {
  Impl().Press({20, 20});
  EXPECT_TRUE(button->IsPressed());
  // No release will follow for a button that loses focus in mid-press, so losing the focus must
  // clear the pressed state too.
  win.FocusControl(nullptr);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_FALSE(button->IsFocused());
}

TEST_F(ButtonTest, SetStyleDerivesHoverAndPressedFromBackground) {
  button->SetStyle("background-color: rgba(100,250,5,200); color: white");
  const StyleSet& s = button->Styles();
  EXPECT_EQ(s[VisualState::Normal].GetColor("background-color", {}), (Color{100, 250, 5, 200}));
  EXPECT_EQ(s[VisualState::Disabled].GetColor("background-color", {}), (Color{100, 250, 5, 200}));
  // Hover adds 18 to each colour channel and stops at 255: 100 becomes 118, 250 becomes 255, 5
  // becomes 23. Alpha stays at 200.
  EXPECT_EQ(s[VisualState::Hover].GetColor("background-color", {}), (Color{118, 255, 23, 200}));
  // Pressed takes 22 from each channel and stops at 0: 100 becomes 78, 250 becomes 228, 5 becomes
  // 0.
  EXPECT_EQ(s[VisualState::Pressed].GetColor("background-color", {}), (Color{78, 228, 0, 200}));
  EXPECT_EQ(s[VisualState::CheckedHover].GetColor("background-color", {}), (Color{118, 255, 23, 200}));
  EXPECT_EQ(s[VisualState::Hover].GetColor("color", {}), (Color{255, 255, 255, 255}));

  CButton plain("x");
  // Without a background colour there is nothing to derive from, so hover and pressed take fixed
  // light colours.
  plain.SetStyle("color: black");
  EXPECT_EQ(plain.Styles()[VisualState::Hover].GetColor("background-color", {}), (Color{231, 236, 245, 255}));
  EXPECT_EQ(plain.Styles()[VisualState::Pressed].GetColor("background-color", {}),
            (Color{214, 222, 237, 255}));
}

TEST_F(ButtonTest, HoverStyleOrderAsTheApplicationUsesIt) {
  button->SetStyle("background-color: #102030; font-weight-bold: true");
  button->SetHoverStyle("background-color: #ffffff");
  const StyleSet& s = button->Styles();
  EXPECT_EQ(s[VisualState::Hover].GetColor("background-color", {}), (Color{255, 255, 255, 255}));
  // The hover style stands alone: the bold set in the normal style is not carried over into it.
  EXPECT_FALSE(s[VisualState::Hover].Has("font-weight-bold"));
  // Setting a hover style leaves the derived pressed look in place: 16, 32, 48 less 22 gives 0,
  // 10, 26.
  EXPECT_EQ(s[VisualState::Pressed].GetColor("background-color", {}), (Color{0, 10, 26, 255})) << "derived";
  button->SetStyle("background-color: #000000");
  EXPECT_EQ(button->Styles()[VisualState::Hover].GetColor("background-color", {}),
            (Color{255, 255, 255, 255}))
      << "an explicit hover look survives later SetStyle";

  CButton follows("x");
  // The order matters: with the hover style set before the first SetStyle, hover and pressed both
  // show the plain 1,1,1. Derivation would have given 19 for hover and 0 for pressed.
  follows.SetHoverStyle("");
  follows.SetStyle("background-color: #010101");
  EXPECT_EQ(follows.Styles()[VisualState::Hover].GetColor("background-color", {}), (Color{1, 1, 1, 255}));
  EXPECT_EQ(follows.Styles()[VisualState::Pressed].GetColor("background-color", {}), (Color{1, 1, 1, 255}));
}

TEST_F(ButtonTest, PaintsFillBorderCentredCaptionAndFocusRing) {
  button->SetStyle(
      "background-color: #000080; border-color: red; border-radius: 5; border-width: 2; "
      "font-size: 10; font-weight-bold: true");
  Impl().PressKey(Key::Tab);  // focus without hover
  const auto ops = PaintButton();
  // Drawing order is fill, border, caption, focus ring; the ring comes last so that nothing covers
  // it.
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].line, "FillRoundRect 10,10,100,30 #000080ff r5");
  EXPECT_EQ(ops[1].line, "DrawRoundRect 10,10,100,30 #ff0000ff r5 2");
  // "Firmar": 6 chars * 5 = 30 wide, 10 high -> (10 + 35, 10 + 10); dark fill -> white text.
  EXPECT_EQ(ops[2].line, "DrawText \"Firmar\" 45,20 #ffffffff system 10 bold");
  // The ring lies 2 pixels inside the button on every side, which turns 100 by 30 into 96 by 26
  // and the radius 5 into 3.
  EXPECT_EQ(ops[3].line, "DrawRoundRect 12,12,96,26 #0078d7ff r3 1.5");
}

TEST_F(ButtonTest, TransparentBackgroundDrawsBorderAndFollowsWindowBackground) {
  win.SetBackgroundColor({10, 10, 10, 255});
  button->SetStyle("background-color: transparent; border-radius: 0");
  const auto ops = PaintButton();
  // A transparent background draws no fill, leaving the border and the caption. Radius 0 makes the
  // border a plain rectangle.
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, OpKind::DrawRect);
  EXPECT_EQ(ops[1].color, (Color{255, 255, 255, 255})) << "light caption on the dark window";
  // The caption colour is worked out at paint time, so a new window colour shows without setting
  // the style again.
  win.SetBackgroundColor({250, 250, 250, 255});
  EXPECT_EQ(PaintButton()[1].color, (Color{13, 24, 44, 255}));
}

TEST_F(ButtonTest, SetTextAlwaysRepaints) {
  const int before = Impl().invalidateCount;
  button->SetText("Firmar");
  // Unlike a label, a button repaints even when the text is the same.
  EXPECT_EQ(Impl().invalidateCount, before + 1);
}

// --- label

class LabelTest : public ButtonTest {};

TEST_F(LabelTest, LinesCentredAsABlockWithEmptyLineKept) {
  auto* l = win.CreateLabel("a\r\n\nb", {0, 0, 100, 100});
  l->SetFontSize(10);
  RecordingCanvas c;
  l->Paint(c);
  const auto texts = c.OfKind(OpKind::DrawText);
  // "\r\n" counts as one break, so there are three lines: "a", an empty one and "b". The empty
  // line draws nothing but keeps its 10 pixels, which puts "b" at 35 + 20 = 55.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "a");
  EXPECT_EQ(texts[0].from, (Point{0, 35}));  // (100 - 3 * 10) / 2
  EXPECT_EQ(texts[1].from, (Point{0, 55}));
}

// Size 10: 5 pixels per character, so 40 pixels hold 8 characters a line.
TEST_F(LabelTest, WrapBreaksAtSpacesAndKeepsLongWordsWhole) {
  auto* l = win.CreateLabel("uno dos tres\nsupercalifragilistico fin", {0, 0, 40, 100});
  l->SetFontSize(10);
  l->wrap = true;
  RecordingCanvas c;
  l->Paint(c);
  // "uno dos" takes 35 pixels, while adding "tres" would need 60. The 21-letter word needs 105 and
  // overflows on a line of its own rather than being split.
  EXPECT_EQ(c.Texts(), (std::vector<std::string>{"uno dos", "tres", "supercalifragilistico", "fin"}));
  l->wrap = false;
  c.Clear();
  l->Paint(c);
  EXPECT_EQ(c.Texts().size(), 2u);
}

TEST_F(LabelTest, AlignmentAndBackground) {
  auto* l = win.CreateLabel("abcd", {10, 0, 100, 20});  // 4 * 6 = 24 wide at size 13
  l->background = {1, 2, 3, 255};
  l->align = Align::Right;
  RecordingCanvas c;
  l->Paint(c);
  EXPECT_EQ(c.Ops()[0].line, "FillRect 10,0,100,20 #010203ff");
  // Right aligned, the text ends at the label's right edge, so it starts at 110 - 24 = 86.
  // Centred, it starts (100 - 24) / 2 = 38 in.
  EXPECT_EQ(c.OfKind(OpKind::DrawText)[0].from.x, 10 + 100 - 24);
  l->align = Align::Center;
  c.Clear();
  l->Paint(c);
  EXPECT_EQ(c.OfKind(OpKind::DrawText)[0].from.x, 10 + 38);
}

TEST_F(LabelTest, ColourRules) {
  auto* l = win.CreateLabel("x", {0, 0, 50, 20});
  // Paints afresh on every call, so each check sees the effect of the change just before it.
  auto colour = [&] {
    RecordingCanvas c;
    l->Paint(c);
    return c.OfKind(OpKind::DrawText).at(0).color;
  };
  EXPECT_EQ(colour(), (Color{30, 30, 30, 255})) << "light window";
  l->background = {0, 0, 90, 255};
  EXPECT_EQ(colour(), (Color{235, 238, 244, 255})) << "dark own background";
  l->SetEnabled(false);
  // The disabled grey depends on whether the text would otherwise be light or dark, so setting
  // black text below changes it although the background stays.
  EXPECT_EQ(colour(), (Color{150, 150, 155, 255})) << "disabled, light text";
  l->SetTextColor({0, 0, 0, 255});
  EXPECT_EQ(colour(), (Color{140, 144, 152, 255})) << "disabled, dark text";
  l->SetEnabled(true);
  EXPECT_EQ(colour(), (Color{0, 0, 0, 255}));
}

TEST_F(LabelTest, SetTextRepaintsOnlyOnChangeAndFontSizeFallback) {
  auto* l = win.CreateLabel("igual", {0, 0, 50, 20});
  const int before = Impl().invalidateCount;
  l->SetText("igual");
  EXPECT_EQ(Impl().invalidateCount, before);
  l->SetText("otro");
  EXPECT_EQ(Impl().invalidateCount, before + 1);
  l->SetFontSize(0);
  EXPECT_EQ(l->FontSize(), 12);
  EXPECT_FALSE(l->IsHitTestable());
}

// Size 10 lines are 10 high: 30 pixels show three of five. The text is only
// ever shown in whole lines, and the wheel, the bar and the keys reach them all.
TEST_F(LabelTest, TextTallerThanAScrollingLabelScrollsInWholeLines) {
  auto* l = win.CreateLabel("l1\nl2", {0, 100, 60, 30});
  l->SetFontSize(10);
  l->scrolls = true;
  // Paints the whole window, so the fixture's button comes first in the texts.
  const auto shown = [&] {
    RecordingCanvas c;
    win.PaintWindow(c);
    return c.Texts();
  };
  EXPECT_EQ(shown(), (std::vector<std::string>{"Firmar", "l1", "l2"}));
  EXPECT_FALSE(l->IsHitTestable()) << "fits: the mouse passes through";

  l->SetText("l1\nl2\nl3\nl4\nl5");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Firmar", "l1", "l2", "l3"}));
  ASSERT_TRUE(l->IsHitTestable());
  EXPECT_EQ(l->LineCount(), 5);
  EXPECT_EQ(l->VisibleLines(), 3);

  struct Move {
    const char* what;
    std::function<void()> act;
    int32_t first;
  };
  const Point bar{55, 125};  // below the thumb at first
  for (const Move& m : std::vector<Move>{
           {"wheel down",
            [&] {
              Impl().Wheel({20, 110}, -1);
            },
            1},
           {"wheel down past the end",
            [&] {
              Impl().Wheel({20, 110}, -5);
            },
            2},
           {"wheel up",
            [&] {
              Impl().Wheel({20, 110}, 1);
            },
            1},
           {"Home",
            [&] {
              // The click gives the label the focus; without it the keys here and in the later
              // rows would not reach it.
              Impl().Click({20, 110});
              Impl().PressKey(Key::Home);
            },
            0},
           {"bar below the thumb", [&] { Impl().Click(bar); }, 2},
           {"Up", [&] { Impl().PressKey(Key::Up); }, 1},
           {"PageUp", [&] { Impl().PressKey(Key::PageUp); }, 0},
           {"End", [&] { Impl().PressKey(Key::End); }, 2},
       }) {
    m.act();
    // Repaints after each move, before the first line is read.
    shown();
    EXPECT_EQ(l->FirstLine(), m.first) << m.what;
  }
  EXPECT_EQ(shown(), (std::vector<std::string>{"Firmar", "l3", "l4", "l5"}));
  // New text goes back to the top. Six lines would allow a first line of 3, so the old position 2
  // was still in range and is dropped on purpose, not clamped.
  l->SetText("l1\nl2\nl3\nl4\nl5\nl6");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Firmar", "l1", "l2", "l3"}));
}

// The bar takes its strip from the text, which wraps to the narrower width.
TEST_F(LabelTest, AScrollingLabelWrapsClearOfItsBar) {
  // 10 characters a line, one line high: "aaaa bbbb" would fit without the bar.
  auto* l = win.CreateLabel("aaaa bbbb cccc dddd", {0, 0, 50, 10});
  l->SetFontSize(10);
  l->wrap = true;
  l->scrolls = true;
  RecordingCanvas c;
  l->Paint(c);
  EXPECT_EQ(c.Texts(), (std::vector<std::string>{"aaaa"}));
  // Beside the bar only one four-letter word fits a line, so the four words make four lines, of
  // which the 10-pixel height shows one.
  EXPECT_EQ(l->LineCount(), 4);
  for (const CanvasOp& op : c.OfKind(OpKind::DrawText)) {
    EXPECT_LE(op.from.x + RecordingCanvas::TextSize(op.text, 10).width, 50 - CLabel::kScrollBarWidth);
  }
  EXPECT_EQ(c.OfKind(OpKind::FillRect).size(), 2u) << "track and thumb";
}

}  // namespace
}  // namespace Lx
