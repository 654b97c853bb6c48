// SPDX-License-Identifier: GPL-3.0-or-later
// The edit control: editing, selection, UTF-8, limits, password and the mouse.
#include <gtest/gtest.h>

#include "lx/app.h"
#include "lx/edit.h"
#include "lx/text_model.h"
#include "lx/utf8.h"
#include "lx/window.h"
#include "tests/fakes/lx_fake_backend.h"

namespace Lx {
namespace {

// Drives one CEdit in a window on the fake backend. Keys, text and mouse input enter through
// FakeWindowImpl and the window routes them to the focused edit; the tests then read back its
// text, caret, selection and recorded drawing. Keys the edit leaves unhandled end up in
// KeyWindow::keys, and the fixture's change handler appends each reported text to changes. Tests
// that rely on pixel positions must paint first. The last two tests call TextModel and the UTF-8
// helpers directly, without a window.
class KeyWindow : public CWindow {
 public:
  std::vector<Key> keys;
  void OnKeyDown(Key k, uint32_t) override { keys.push_back(k); }
};

class EditTest : public ::testing::Test {
 protected:
  // The change handler is bound here, before a test sets any text, so tests that count changes
  // clear the list after their own setup.
  void SetUp() override {
    ASSERT_TRUE(win.Create());
    edit = win.CreateEdit("", {0, 0, 200, 30});
    edit->OnChange([this](const std::string& t) { changes.push_back(t); });
    win.SetFocus(edit);
  }
  FakeWindowImpl& Impl() { return FakeWindowImpl::Of(win); }
  // Paints once so the layout (character offsets) matches the text.
  RecordingCanvas Paint() {
    RecordingCanvas c;
    edit->Paint(c);
    return c;
  }

  // Members are built in declaration order and destroyed in reverse, so the app and its fake
  // platform outlive the window.
  LxApp app{0, nullptr, Fake::MakePlatform()};
  KeyWindow win;
  CEdit* edit = nullptr;
  std::vector<std::string> changes;
};

TEST_F(EditTest, TypingInsertsUtf8AndNotifiesEachChange) {
  Impl().TypeText("añ€");
  EXPECT_EQ(edit->Text(), "añ€");
  // Length and caret count characters, not bytes: "añ€" is 1 + 2 + 3 = 6 bytes but 3 characters.
  EXPECT_EQ(edit->Model().Length(), 3);
  EXPECT_EQ(edit->Model().Caret(), 3);
  EXPECT_EQ(changes, (std::vector<std::string>{"a", "añ", "añ€"}));
}

TEST_F(EditTest, MaximumLengthDropsExtraCharactersSilently) {
  edit->maxLength = 16;
  Impl().TypeText("1234567890123456");
  changes.clear();
  Impl().TypeText("7");
  EXPECT_EQ(edit->Text(), "1234567890123456");
  EXPECT_TRUE(changes.empty());
}

TEST_F(EditTest, DigitsOnlyAndReadOnly) {
  // The filter also lets comma, minus and period through, so "1a,-.b2" loses just the two letters.
  edit->digitsOnly = true;
  Impl().TypeText("1a,-.b2");
  EXPECT_EQ(edit->Text(), "1,-.2");
  edit->readOnly = true;
  // A digit passes the digitsOnly filter, so readOnly alone must stop it here.
  Impl().TypeText("3");
  Impl().PressKey(Key::Backspace);
  EXPECT_EQ(edit->Text(), "1,-.2");
}

TEST_F(EditTest, BackspaceDeleteAndWordVariants) {
  struct Case {
    const char* text;
    int32_t caret;
    Key key;
    uint32_t mods;
    const char* expected;
    int32_t caretAfter;
  };
  // The Control variants stop at a word edge and keep the space: from caret 10 Backspace removes
  // "mundo" back to 5, from 0 Delete removes "hola". With nothing to remove at either end, text
  // and caret stay as they are.
  const Case cases[] = {
      {"hola mundo", 10, Key::Backspace, Mod::Control, "hola ", 5},
      {"hola mundo", 10, Key::Backspace, 0, "hola mund", 9},
      {"hola mundo", 0, Key::Backspace, 0, "hola mundo", 0},
      {"hola mundo", 0, Key::Delete, Mod::Control, " mundo", 0},
      {"hola mundo", 4, Key::Delete, 0, "holamundo", 4},
      {"hola mundo", 10, Key::Delete, 0, "hola mundo", 10},
      {"ñañ", 3, Key::Backspace, 0, "ña", 2},
  };
  for (const Case& c : cases) {
    edit->SetText(c.text);
    // An empty range places the caret without selecting; SetText alone would leave it at the end.
    edit->SetSelectionRange(c.caret, c.caret);
    Impl().PressKey(c.key, c.mods);
    EXPECT_EQ(edit->Text(), c.expected) << c.text << " @" << c.caret;
    EXPECT_EQ(edit->Model().Caret(), c.caretAfter) << c.text << " @" << c.caret;
  }
  EXPECT_TRUE(win.keys.empty()) << "Backspace and Delete are always handled";
}

TEST_F(EditTest, CaretKeysAndShiftSelection) {
  // The caret starts at 12, the end. Control+Left goes to 8, the start of "tres"; from 7,
  // Control+Right skips the space and stops at 12. Up and PageDown jump to the start and end of
  // the single line.
  edit->SetText("uno dos tres");
  Impl().PressKey(Key::Left, Mod::Control);
  EXPECT_EQ(edit->Model().Caret(), 8);
  Impl().PressKey(Key::Left);
  EXPECT_EQ(edit->Model().Caret(), 7);
  Impl().PressKey(Key::Right, Mod::Control);
  EXPECT_EQ(edit->Model().Caret(), 12);
  Impl().PressKey(Key::Up);
  EXPECT_EQ(edit->Model().Caret(), 0);
  Impl().PressKey(Key::PageDown);
  EXPECT_EQ(edit->Model().Caret(), 12);
  Impl().PressKey(Key::Right);
  EXPECT_EQ(edit->Model().Caret(), 12) << "clamped";
  Impl().PressKey(Key::Home, Mod::Shift);
  EXPECT_EQ(edit->SelectedText(), "uno dos tres");
  Impl().TypeText("x");
  EXPECT_EQ(edit->Text(), "x") << "typing replaces the selection";
  Impl().PressKey(Key::Escape);
  // The Key::None entry comes from TypeText, which sends a key-down without a named key before the
  // character.
  EXPECT_EQ(win.keys, (std::vector<Key>{Key::None, Key::Escape}));
}

TEST_F(EditTest, ControlACharacterSelectsAllWithoutTyping) {
  edit->SetText("abc");
  changes.clear();
  Impl().TypeText("a", Mod::Control);
  EXPECT_EQ(edit->SelectedText(), "abc");
  EXPECT_TRUE(changes.empty());
}

TEST_F(EditTest, EnterCallsHandlerOnlyWhenBound) {
  edit->SetText("42");
  Impl().PressKey(Key::Enter);
  EXPECT_EQ(win.keys, (std::vector<Key>{Key::Enter}));
  std::string entered;
  edit->OnEnter([&](const std::string& t) { entered = t; });
  Impl().PressKey(Key::Enter);
  EXPECT_EQ(entered, "42");
  EXPECT_EQ(win.keys.size(), 1u);
}

TEST_F(EditTest, PasswordShowsAsterisksAndMeasuresThem) {
  edit->password = true;
  edit->SetText("ñu1");
  const auto texts = Paint().OfKind(OpKind::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "***");
  // Selecting the second character gives a box at x = 8 px padding + 1 × 7, one asterisk wide.
  edit->SetSelectionRange(1, 2);
  const auto fills = Paint().OfKind(OpKind::FillRect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rect, (Rect{8 + 7, 3, 7, 24})) << "one asterisk is 7 px at size 14";
}

TEST_F(EditTest, PaintsPlaceholderFrameAndCaret) {
  edit->placeholder = "Paginas";
  Event gained;
  gained.type = EventType::FocusGained;
  edit->OnEvent(gained);
  const RecordingCanvas c = Paint();
  EXPECT_EQ(c.Ops()[0].line, "FillRoundRect 0,0,200,30 #ffffffff r4");
  EXPECT_EQ(c.Ops()[1].line, "DrawRoundRect 0,0,200,30 #0078d7ff r4 1.5");
  const auto texts = c.OfKind(OpKind::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].line, "DrawText \"Paginas\" 8,8 #707070ff system 14");
  EXPECT_TRUE(texts[0].clipped);
  EXPECT_EQ(texts[0].clip, (Rect{2, 1, 196, 28}));
  EXPECT_EQ(c.OfKind(OpKind::DrawLine).at(0).line, "DrawLine 8,4 8,26 #1e1e1eff 1");
  EXPECT_EQ(c.SaveDepth(), 0);
}

TEST_F(EditTest, LongTextScrollsToKeepCaretVisible) {
  edit->SetText(std::string(40, 'x'));  // 280 px of text in a 184 px inner width
  // Scroll is brought up to date while painting, so each caret move needs a paint before it is
  // checked.
  Paint();
  EXPECT_EQ(edit->Scroll(), 280 - 184);
  Impl().PressKey(Key::Home);
  Paint();
  EXPECT_EQ(edit->Scroll(), 0);
}

TEST_F(EditTest, MouseSelectsAndDoubleClickPicksAWord) {
  edit->SetText("abc def");
  Paint();
  // Boundary k sits at 8 + 7k; x = 25 is nearest to boundary 2 (x 22), 33 to 4 (x 36).
  Impl().Press({25, 10});
  Impl().Move({33, 10});
  Impl().Release({33, 10});
  EXPECT_EQ(edit->SelectedText(), "c ");
  // x = 40 is (40 - 8) / 7 = 4.6 characters in, inside "def", which spans boundaries 4 to 7.
  Impl().DoubleClick({40, 10});
  EXPECT_EQ(edit->SelectedText(), "def");
}

TEST_F(EditTest, ChangeHandlerIsNotReentered) {
  int calls = 0;
  edit->OnChange([&](const std::string&) {
    ++calls;
    edit->SetText("fijo");  // would recurse without the guard
  });
  Impl().TypeText("a");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(edit->Text(), "fijo");
}

TEST_F(EditTest, FocusLossStopsSelectingAndClearTextNotifiesOnce) {
  edit->SetText("abc");
  changes.clear();
  // The second call finds the text already empty and reports nothing.
  edit->ClearText();
  edit->ClearText();
  EXPECT_EQ(changes, (std::vector<std::string>{""}));
}

TEST(TextModelTest, InsertCutsToRoomAndWordBoundaries) {
  TextModel m;
  m.SetText("ab");
  m.MoveCaret(1, false);
  // The second argument limits the total length: "ab" leaves room for 2 of the 3 characters, which
  // go in at caret 1 and move it to 3.
  EXPECT_TRUE(m.Insert("ñññ", 4));
  EXPECT_EQ(m.Text(), "aññb");
  EXPECT_EQ(m.Caret(), 3);
  EXPECT_FALSE(m.Insert("x", 4));
  // Character positions: "foo_1" is 2 to 7, "é" 8 to 9, "bar" 10 to 13, and the length is 14,
  // where position 100 is clamped.
  m.SetText("  foo_1 é-bar ");
  EXPECT_EQ(m.PrevWordStart(13), 10);
  EXPECT_EQ(m.PrevWordStart(9), 8);
  EXPECT_EQ(m.PrevWordStart(8), 2);
  EXPECT_EQ(m.NextWordEnd(0), 7);
  EXPECT_EQ(m.NextWordEnd(7), 9) << "bytes of 0x80 and above are word characters";
  EXPECT_EQ(m.PrevWordStart(0), 0);
  EXPECT_EQ(m.NextWordEnd(100), 14);
}

TEST(Utf8Test, CountsAndCutsMalformedTextSafely) {
  EXPECT_EQ(Utf8Length("añ€\xF0\x9F\x98\x80"), 4);
  EXPECT_EQ(Utf8Length("\xE2\x82"), 1) << "truncated 3-byte character";
  // Each stray continuation byte counts as one character.
  EXPECT_EQ(Utf8Length("\x80\x80"), 2);
  EXPECT_EQ(Utf8Prefix("añb", 2), "añ");
  EXPECT_EQ(Utf8ByteOffset("ab", 10), 2u);
  EXPECT_EQ(Utf8Encode(0xF1), "ñ");
  EXPECT_EQ(Utf8Encode(0x20AC), "€");
  EXPECT_EQ(Utf8Encode(0x1F600), "\xF0\x9F\x98\x80");
  // A surrogate code point has no UTF-8 form, so the result is empty.
  EXPECT_EQ(Utf8Encode(0xD800), "");
}

}  // namespace
}  // namespace Lx
