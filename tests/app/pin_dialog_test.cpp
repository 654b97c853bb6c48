// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pin_dialog.h"
#include "card/pin_rule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/texts.h"
#include "lx/app.h"
#include "lx/button.h"
#include "lx/edit.h"
#include "lx/label.h"
#include "tests/fakes/lx_fake_backend.h"

namespace {

using ::testing::Contains;

// Runs CPinDialog on a fake platform, so no real window is needed. Most tests get a created dialog
// from Open and reach the fake window behind it with FakeWindowImpl::Of; they type, click, move
// the focus and fire timers there, then check the dialog's fields or the drawing operations that
// Paint recorded. DoModal blocks until the dialog ends, so its test queues the user's actions
// beforehand. The two points are where the tests click for "Aceptar" and "Cancelar", inside a
// window of 420 by 250; moving the buttons means moving these too.
constexpr Lx::Point kAccept{244, 205};
constexpr Lx::Point kCancel{350, 205};

// The application object is a member so that the fake platform is in place before a test body
// creates a dialog, and outlives the dialogs, which are locals of that body.
struct PinDialogTest : ::testing::Test {
  Lx::LxApp app{0, nullptr, Lx::Fake::MakePlatform()};

  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed Create is reported
  // and the dialog is returned all the same.
  std::unique_ptr<CPinDialog> Open(const std::string& holder = "ANA QUISPE") {
    auto dlg = std::make_unique<CPinDialog>(nullptr, DefaultPalette(), holder);
    EXPECT_TRUE(dlg->Create());
    return dlg;
  }
  // Vertical lines drawn inside the PIN field: its caret.
  static int CaretLines(const Lx::RecordingCanvas& c) {
    int n = 0;
    // A caret is told from other lines by being vertical and lying wholly between y 90 and 120: a
    // line from (60, 95) to (60, 115) counts, a border reaching y 125 does not.
    for (const auto& op : c.OfKind(Lx::OpKind::DrawLine))
      if (op.from.x == op.to.x && op.from.y >= 90 && op.to.y <= 120) ++n;
    return n;
  }
};

TEST_F(PinDialogTest, WindowAndTexts) {
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  EXPECT_EQ(impl.title, "PIN del DNI electrónico");
  EXPECT_EQ(impl.createSize, (Lx::Size{420, 250}));
  EXPECT_FALSE(impl.resizable);
  EXPECT_EQ(impl.timers.at(CPinDialog::kCaretTimer), 530u);
  EXPECT_EQ(dlg->Focus(), dlg->PinEdit());
  EXPECT_TRUE(dlg->PinEdit()->password);
  EXPECT_EQ(dlg->PinEdit()->placeholder, "Escriba el PIN aquí");
  EXPECT_EQ(dlg->HolderLabel()->Text(), "Titular: ANA QUISPE");
  const auto texts = impl.Paint().Texts();
  EXPECT_THAT(texts, Contains("Autenticación con DNI electrónico"));
  EXPECT_THAT(texts, Contains("Aviso: El chip del DNIe se bloquea tras 3 intentos erróneos consecutivos."));

  // An empty holder name gets a fixed text in its place, not a bare "Titular: ".
  auto unnamed = Open("");
  EXPECT_EQ(unnamed->HolderLabel()->Text(), "Titular: (DNIe detectado)");
}

TEST_F(PinDialogTest, EmptyPinIsRefusedInRedAndTheDialogStays) {
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  impl.PressKey(Lx::Key::Enter);  // the field's Enter
  EXPECT_FALSE(dlg->Done());
  EXPECT_EQ(dlg->MessageLabel()->Text(), "Por favor, introduzca el PIN del DNIe.");
  // The label is painted alone on a fresh canvas, so the single text drawn is the message and its
  // colour can be checked without searching the window.
  Lx::RecordingCanvas c;
  dlg->MessageLabel()->Paint(c);
  ASSERT_EQ(c.OfKind(Lx::OpKind::DrawText).size(), 1u);
  EXPECT_EQ(c.OfKind(Lx::OpKind::DrawText)[0].color, DefaultPalette()[kPalErrorOnLight]);

  impl.Click(kAccept);  // also through the button, which took the focus
  EXPECT_FALSE(dlg->Done());
  EXPECT_EQ(dlg->Focus(), dlg->PinEdit());  // given back to the field
  EXPECT_EQ(dlg->Pin(), "");
}

// The card's rule, with the card's words: a PIN it would refuse stays here.
TEST_F(PinDialogTest, APinOutsideTheCardsRuleIsRefusedWithItsReason) {
  // Three, nine and sixteen characters: just below the rule, just above it, and as many as the
  // field holds. The field itself accepts more than eight, so the refusal has to come when the PIN
  // is submitted.
  for (const char* pin : {"123", "123456789", "1234567890123456"}) {
    auto dlg = Open();
    auto& impl = Lx::FakeWindowImpl::Of(*dlg);
    impl.TypeText(pin);
    impl.PressKey(Lx::Key::Enter);
    EXPECT_FALSE(dlg->Done()) << pin;
    EXPECT_EQ(dlg->MessageLabel()->Text(), PinRuleProblem(pin)) << pin;
    // The comparison above follows whatever PinRuleProblem says; this one holds the wording to the
    // actual limits.
    EXPECT_NE(dlg->MessageLabel()->Text().find("de 4 a 8 caracteres"), std::string::npos);
    EXPECT_EQ(dlg->Pin(), "") << pin;
  }
}

TEST_F(PinDialogTest, SeventeenCharactersKeepSixteenShownAsAsterisks) {
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  impl.TypeText("12345678901234567");
  // Input past the limit is dropped at the end: the final 7 is lost and the first sixteen
  // characters stay.
  EXPECT_EQ(dlg->PinEdit()->Text(), "1234567890123456");
  const auto texts = impl.Paint().Texts();
  EXPECT_THAT(texts, Contains(std::string(16, '*')));
  // No painted text may hold even the start of the PIN, wherever in the window it is drawn.
  for (const auto& t : texts) EXPECT_EQ(t.find("123"), std::string::npos) << t;
}

// The results are 1 for accepted, 2 for cancelled and 0 for closed by the frame. Pin() has a value
// only with 1: the Escape case types a digit first to show that it is not handed over.
TEST_F(PinDialogTest, DoModalResultsAndThePin) {
  struct Case {
    const char* what;
    std::function<void(Lx::FakeWindowImpl&)> act;
    int32_t result;
    const char* pin;
  } cases[] = {
      {"Enter",
       [](Lx::FakeWindowImpl& w) {
         w.TypeText("1234");
         w.PressKey(Lx::Key::Enter);
       },
       1, "1234"},
      {"Aceptar",
       [](Lx::FakeWindowImpl& w) {
         w.TypeText("98765432");
         w.Click(kAccept);
       },
       1, "98765432"},
      {"Escape",
       [](Lx::FakeWindowImpl& w) {
         w.TypeText("1");
         w.PressKey(Lx::Key::Escape);
       },
       2, ""},
      {"Cancelar", [](Lx::FakeWindowImpl& w) { w.Click(kCancel); }, 2, ""},
      {"frame", [](Lx::FakeWindowImpl& w) { w.UserClose(); }, 0, ""},
  };
  for (const Case& c : cases) {
    CPinDialog dlg(nullptr, DefaultPalette(), "X");
    // This has to come before DoModal, which returns only once the dialog has ended. The
    // references the lambda captures are still alive then, as DoModal runs within the same
    // iteration.
    Lx::FakeAppBackend::Get().QueueModal([&](Lx::CDialog& d) { c.act(Lx::FakeWindowImpl::Of(d)); });
    EXPECT_EQ(dlg.DoModal(), c.result) << c.what;
    EXPECT_EQ(dlg.Pin(), c.pin) << c.what;
  }
}

TEST_F(PinDialogTest, CaretBlinksOnlyWhileTheWindowHasTheFocus) {
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  EXPECT_EQ(CaretLines(impl.Paint()), 0);  // not focused yet
  // The PIN field is the dialog's focused control from creation, but the caret also waits for the
  // window itself to gain the focus.
  impl.FocusIn();
  EXPECT_TRUE(dlg->PinEdit()->IsFocused());
  EXPECT_EQ(CaretLines(impl.Paint()), 1);
  // Each tick flips the caret: the first hides it, the second shows it again.
  impl.FireTimer(CPinDialog::kCaretTimer);
  EXPECT_FALSE(dlg->PinEdit()->caretVisible);
  EXPECT_EQ(CaretLines(impl.Paint()), 0);
  impl.FireTimer(CPinDialog::kCaretTimer);
  EXPECT_EQ(CaretLines(impl.Paint()), 1);
  impl.FireTimer(7);  // not ours
  EXPECT_TRUE(dlg->PinEdit()->caretVisible);
  impl.FocusOut();
  EXPECT_FALSE(dlg->PinEdit()->caretVisible);
  EXPECT_EQ(CaretLines(impl.Paint()), 0);
  impl.FireTimer(CPinDialog::kCaretTimer);
  EXPECT_EQ(CaretLines(impl.Paint()), 0) << "no blinking while another window has the focus";
}

TEST_F(PinDialogTest, EndingStopsTheCaretTimer) {
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  impl.TypeText("1234");
  impl.PressKey(Lx::Key::Enter);
  EXPECT_TRUE(dlg->Done());
  // Once the PIN is accepted no timer may remain, or ticks could still arrive for a dialog that
  // has ended.
  EXPECT_TRUE(impl.timers.empty());
}

}  // namespace

// From the PIN, Tab goes to "Aceptar" (the default button) and "Cancelar";
// the field says it holds a password and is named by the prompt above it,
// and a refusal is announced.
TEST_F(PinDialogTest, TabOrderNamesAndTheRefusalAnnounced) {
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  ASSERT_EQ(dlg->Focus(), dlg->PinEdit());
  const Lx::AccessibleInfo pin = dlg->DescribeChild(*dlg->PinEdit());
  EXPECT_EQ(pin.role, Lx::AccessibleRole::PasswordEntry);
  EXPECT_EQ(pin.name, Lx::NameFromLabel(app_text::kPinPrompt));
  impl.TypeText("1234");
  // The typed PIN must not leave through accessibility either, so the field's accessible text
  // stays empty with four characters in it.
  EXPECT_EQ(dlg->PinEdit()->AccessibleText(), "");
  std::vector<Lx::CControl*> stops;
  // Three presses go full circle, so the last stop is the PIN field again.
  for (int i = 0; i < 3; ++i) {
    impl.PressKey(Lx::Key::Tab);
    stops.push_back(dlg->Focus());
  }
  EXPECT_EQ(stops, (std::vector<Lx::CControl*>{dlg->AcceptButton(), dlg->CancelButton(), dlg->PinEdit()}));
  EXPECT_TRUE(dlg->DescribeChild(*dlg->AcceptButton()).Has(Lx::AccessibleState::Default));
  // The typed 1234 would be accepted; emptying the field makes Enter take the missing PIN path.
  dlg->PinEdit()->ClearText();
  impl.PressKey(Lx::Key::Enter);
  // Stops the test here if nothing was announced, since back() on an empty container is undefined.
  ASSERT_FALSE(impl.announcements.empty());
  EXPECT_EQ(impl.announcements.back(), app_text::kPinMissing);
}
