// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "lx/geometry.h"
#include "lx/gtk/gtk_translate.h"

namespace Lx {
namespace {

// Feeds hand-built GDK values and event structs to the translation functions and checks the
// toolkit events that come out, so no display or window is needed. Key presses yield a KeyDown
// plus an optional Char, while scroll and leave events may yield nothing at all. The tests
// therefore check that an optional holds a value before they read it. Events are zero-filled
// first, and just the fields a case needs are set.
TEST(TranslateTest, KeyTable) {
  const std::pair<guint, Key> cases[] = {
      {GDK_KEY_Tab, Key::Tab},
      {GDK_KEY_ISO_Left_Tab, Key::Tab},
      {GDK_KEY_BackSpace, Key::Backspace},
      {GDK_KEY_Return, Key::Enter},
      {GDK_KEY_KP_Enter, Key::Enter},
      {GDK_KEY_Escape, Key::Escape},
      {GDK_KEY_Delete, Key::Delete},
      {GDK_KEY_Up, Key::Up},
      {GDK_KEY_Down, Key::Down},
      {GDK_KEY_Left, Key::Left},
      {GDK_KEY_Right, Key::Right},
      {GDK_KEY_Home, Key::Home},
      {GDK_KEY_End, Key::End},
      {GDK_KEY_Page_Up, Key::PageUp},
      {GDK_KEY_Page_Down, Key::PageDown},
      {GDK_KEY_F1, Key::F1},
      {GDK_KEY_F12, Key::F12},
      {GDK_KEY_Shift_R, Key::Shift},
      {GDK_KEY_Control_L, Key::Control},
      {GDK_KEY_Alt_R, Key::Alt},
      {GDK_KEY_Super_L, Key::Super},
      {GDK_KEY_a, Key::None},
      {GDK_KEY_F13, Key::None},
      {GDK_KEY_KP_Delete, Key::None},
  };
  for (const auto& [keyval, key] : cases) EXPECT_EQ(TranslateKey(keyval), key) << keyval;
  // Pins the numeric value of the enum, since events carry the key as a plain number.
  EXPECT_EQ(static_cast<int>(TranslateKey(GDK_KEY_F5)), 286);
}

TEST(TranslateTest, ModifiersAndButtons) {
  // Four separate bits, 1 + 2 + 4 + 8; the lock, button and Mod2 masks below add nothing.
  EXPECT_EQ(TranslateModifiers(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK), 15u);
  EXPECT_EQ(TranslateModifiers(GDK_LOCK_MASK | GDK_BUTTON1_MASK | GDK_MOD2_MASK), 0u);
  EXPECT_EQ(TranslateButton(1), MouseButton::Left);
  EXPECT_EQ(TranslateButton(3), MouseButton::Right);
  EXPECT_EQ(TranslateButton(2), MouseButton::Middle);
  // A button number outside 1 to 3 falls back to Left.
  EXPECT_EQ(TranslateButton(8), MouseButton::Left);
}

// What the window's drop handler hands to OnDropFiles.
TEST(TranslateTest, DroppedUriList) {
  // Lines end in CRLF and paths are percent-encoded; the http entry is skipped because it names no
  // local file.
  const std::string list = "file:///tmp/a%20b.pdf\r\nhttp://example.org/c.pdf\r\nfile:///tmp/d.pdf\r\n";
  const auto* bytes = reinterpret_cast<const guchar*>(list.data());
  EXPECT_EQ(TranslateDroppedUris(bytes, static_cast<gint>(list.size())),
            (std::vector<std::string>{"/tmp/a b.pdf", "/tmp/d.pdf"}));
  // The first URI is exactly 21 bytes long, so the cut falls before its CRLF and an unterminated
  // last line still counts.
  EXPECT_EQ(TranslateDroppedUris(bytes, 21),
            (std::vector<std::string>{"/tmp/a b.pdf"}));  // only the length given
  EXPECT_TRUE(TranslateDroppedUris(nullptr, 10).empty());
  EXPECT_TRUE(TranslateDroppedUris(bytes, -1).empty());
}

// Builds a press; a test that needs a release changes the type afterwards. Fields not set here
// stay zero, including the string pointer.
GdkEventKey KeyEvent(guint keyval, guint state = 0) {
  GdkEventKey k{};
  k.type = GDK_KEY_PRESS;
  k.keyval = keyval;
  k.state = state;
  return k;
}

TEST(TranslateTest, LetterGivesKeyZeroThenCharacter) {
  const KeyPress p = TranslateKeyPress(KeyEvent(GDK_KEY_ntilde));
  EXPECT_EQ(p.down.type, EventType::KeyDown);
  // A letter has no named key, so the KeyDown carries 0 and the Char carries the code point,
  // U+00F1 for this letter.
  EXPECT_EQ(p.down.key, 0);
  ASSERT_TRUE(p.character);
  EXPECT_EQ(p.character->type, EventType::Char);
  EXPECT_EQ(p.character->key, 0xF1);
}

TEST(TranslateTest, NamedKeysGiveNoCharacter) {
  for (guint k : {GDK_KEY_Delete, GDK_KEY_BackSpace, GDK_KEY_Return, GDK_KEY_Escape, GDK_KEY_Tab}) {
    const KeyPress p = TranslateKeyPress(KeyEvent(k));
    EXPECT_FALSE(p.character) << k;
  }
  // Shift+Tab arrives as its own keyval but becomes ordinary Tab, 9, so only the modifier tells
  // the direction.
  const KeyPress shiftTab = TranslateKeyPress(KeyEvent(GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK));
  EXPECT_EQ(shiftTab.down.key, 9);
  EXPECT_EQ(shiftTab.down.modifiers, Mod::Shift);
  // A letter with Control still gives a Char; its modifiers let a handler tell a shortcut from
  // typed text.
  const KeyPress ctrlA = TranslateKeyPress(KeyEvent(GDK_KEY_a, GDK_CONTROL_MASK));
  ASSERT_TRUE(ctrlA.character);
  EXPECT_EQ(ctrlA.character->modifiers, Mod::Control);
  GdkEventKey up = KeyEvent(GDK_KEY_Escape);
  up.type = GDK_KEY_RELEASE;
  EXPECT_EQ(TranslateKeyRelease(up).type, EventType::KeyUp);
  EXPECT_EQ(TranslateKeyRelease(up).key, 27);
}

TEST(TranslateTest, ScrollDirectionsAndSmoothDeltas) {
  struct Case {
    GdkScrollDirection dir;
    double dy;
    // Empty means that no event is expected.
    std::optional<int32_t> wheel;
  };
  // GDK's positive delta points down, so the sign flips, and fractions are cut: 2.7 gives -2,
  // while 0.4 gives 0 and hence no event.
  const Case cases[] = {
      {GDK_SCROLL_UP, 0, 1},
      {GDK_SCROLL_DOWN, 0, -1},
      {GDK_SCROLL_LEFT, 0, std::nullopt},
      {GDK_SCROLL_RIGHT, 0, std::nullopt},
      {GDK_SCROLL_SMOOTH, 0.4, std::nullopt},
      {GDK_SCROLL_SMOOTH, -1.0, 1},
      {GDK_SCROLL_SMOOTH, 2.7, -2},
  };
  for (const Case& c : cases) {
    GdkEventScroll s{};
    s.type = GDK_SCROLL;
    s.direction = c.dir;
    s.delta_y = c.dy;
    s.x = 10.9;
    s.y = -3.7;
    const auto e = TranslateScroll(s);
    // Stops the test on a mismatch, so the dereferences below never touch an empty optional.
    ASSERT_EQ(e.has_value(), c.wheel.has_value()) << c.dir << " " << c.dy;
    if (!e) continue;
    EXPECT_EQ(e->wheel, *c.wheel);
    EXPECT_EQ(e->x, 10);
    EXPECT_EQ(e->y, -3) << "truncation towards zero";
  }
}

TEST(TranslateTest, PressesDoubleClickAndLeave) {
  GdkEventButton b{};
  b.type = GDK_BUTTON_PRESS;
  b.button = 3;
  b.x = 5.5;
  b.y = 6.5;
  b.state = GDK_SHIFT_MASK;
  Event e = TranslatePress(b);
  EXPECT_EQ(e.type, EventType::ButtonDown);
  EXPECT_EQ(e.button, MouseButton::Right);
  EXPECT_EQ(e.modifiers, Mod::Shift);
  EXPECT_EQ((Point{e.x, e.y}), (Point{5, 6}));
  // A third quick click is reported as a double click too.
  for (GdkEventType t : {GDK_2BUTTON_PRESS, GDK_3BUTTON_PRESS}) {
    b.type = t;
    EXPECT_EQ(TranslatePress(b).type, EventType::DoubleClick);
  }
  b.type = GDK_BUTTON_RELEASE;
  EXPECT_EQ(TranslateRelease(b).type, EventType::ButtonUp);

  GdkEventCrossing c{};
  c.type = GDK_LEAVE_NOTIFY;
  c.mode = GDK_CROSSING_NORMAL;
  const auto leave = TranslateLeave(c);
  ASSERT_TRUE(leave);
  EXPECT_EQ(leave->type, EventType::MouseMove);
  // Leaving is expressed as a move to a point far outside, with no event type of its own.
  EXPECT_EQ((Point{leave->x, leave->y}), (Point{-9999, -9999}));
  // A grab also produces a crossing event, although the pointer has not moved away, so it must
  // give nothing.
  c.mode = GDK_CROSSING_GRAB;
  EXPECT_FALSE(TranslateLeave(c));
}

}  // namespace
}  // namespace Lx
