// SPDX-License-Identifier: GPL-3.0-or-later
// What controls tell assistive technology, the layout-ordered focus chain
// and the interaction state the window keeps for every control.
#include "lx/accessible.h"

#include <gtest/gtest.h>

#include "lx/button.h"
#include "lx/combo_box.h"
#include "lx/edit.h"
#include "lx/label.h"
#include "lx/list_view.h"
#include "tests/fakes/lx_fake_backend.h"

namespace Lx {
namespace {

using S = uint32_t;

// Drives controls through a window on the fake platform and checks what they report to assistive
// technology. Tests create controls on the window, feed keys and mouse input through the fake
// implementation, then read the outcome from descriptions, focus, interaction flags or scroll
// position. The window must be created before input is fed, so a failed Create in SetUp ends the
// test before its body. The app is declared ahead of the window, so it is built first and
// destroyed last. The scrolling test builds its own app and window because it needs a small, known
// size.
struct A11yWindow : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(win.Create()); }
  FakeWindowImpl& Impl() { return FakeWindowImpl::Of(win); }
  // Notes the focused control's name after each Tab press. A press that leaves nothing focused
  // adds "(none)", so the result has count entries and a null focus is not dereferenced.
  std::vector<std::string> TabNames(int32_t count) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
      Impl().PressKey(Key::Tab);
      names.push_back(win.Focus() ? win.DescribeChild(*win.Focus()).name : "(none)");
    }
    return names;
  }
  LxApp app{0, nullptr, Fake::MakePlatform()};
  CWindow win;
};

// Controls made out of order (a field added to the form later) are still
// visited row by row, each row left to right; labels name the fields.
TEST_F(A11yWindow, TabFollowsTheLayoutAndLabelsNameTheFields) {
  win.CreateLabel("Lugar:", {16, 100, 120, 20});
  win.CreateEdit("", {140, 96, 250, 28});
  win.CreateLabel("Sello de tiempo:", {16, 172, 120, 20});
  win.CreateEdit("", {140, 168, 500, 28});
  win.CreateLabel("Posición:", {400, 100, 66, 20});
  win.CreateComboBox({"a", "b"}, {470, 96, 174, 28});
  win.CreateLabel("Fichero PKCS#12:", {16, 136, 120, 20});
  win.CreateEdit("", {140, 132, 398, 28});
  win.CreateButton("Examinar...", {544, 132, 100, 28});
  win.CreateLabel("Elija el certificado:", {16, 10, 400, 16});
  win.CreateListView({16, 30, 628, 60});
  // Six controls take focus, so the seventh Tab wraps round to the list, which was created last
  // but lies highest, at y 30. The entry and the combo box share y 96, so x decides between them:
  // 140 before 470.
  EXPECT_EQ(TabNames(7),
            (std::vector<std::string>{"Elija el certificado", "Lugar", "Posición", "Fichero PKCS#12",
                                      "Examinar...", "Sello de tiempo", "Elija el certificado"}));
  // The list is first in the order, so going back from it wraps to the last entry, at y 168.
  Impl().PressKey(Key::Tab, Mod::Shift);
  EXPECT_EQ(win.DescribeChild(*win.Focus()).name, "Sello de tiempo");
}

TEST_F(A11yWindow, EachKindDescribesItself) {
  auto* button = win.CreateButton("<<", {0, 0, 40, 30});
  // An explicit accessible name wins over the caption "<<".
  button->SetAccessibleName("Primera página");
  button->SetAccessibleDescription("Inicio");
  win.SetDefaultButton(button);
  auto* off = win.CreateButton("Firmar", {50, 0, 40, 30});
  off->SetEnabled(false);
  win.CreateLabel("Contraseña:", {0, 40, 100, 20});
  auto* password = win.CreateEdit("secreto", {110, 40, 100, 28});
  // The flag alone turns the role into PasswordEntry and withholds the text; the name still comes
  // from the label on its left.
  password->password = true;
  auto* edit = win.CreateEdit("1 / 3", {220, 40, 100, 28});
  // No accessible description is set on this entry, so the placeholder serves as one.
  edit->placeholder = "página";
  auto* combo = win.CreateComboBox({"Ajustar ancho", "50 %"}, {0, 80, 100, 28});
  combo->SetAccessibleName("Tamaño");
  combo->SetSelection(1);
  auto* label = win.CreateLabel("Listo", {0, 120, 100, 20});
  // Assigning the role changes only what the label is reported as; its name is still its caption.
  label->role = AccessibleRole::StatusBar;

  const AccessibleInfo b = win.DescribeChild(*button);
  EXPECT_EQ(b.role, AccessibleRole::PushButton);
  EXPECT_EQ(b.name, "Primera página");
  EXPECT_EQ(b.description, "Inicio");
  EXPECT_TRUE(b.Has(AccessibleState::Default | AccessibleState::Focusable | AccessibleState::Enabled));
  EXPECT_EQ(b.actions, (std::vector<AccessibleAction>{AccessibleAction::Press}));
  EXPECT_EQ(b.rect, (Rect{0, 0, 40, 30}));
  const AccessibleInfo o = win.DescribeChild(*off);
  EXPECT_FALSE(o.Has(AccessibleState::Enabled | AccessibleState::Focusable | AccessibleState::Default));

  const AccessibleInfo p = win.DescribeChild(*password);
  EXPECT_EQ(p.role, AccessibleRole::PasswordEntry);
  EXPECT_EQ(p.name, "Contraseña");
  EXPECT_EQ(password->AccessibleText(), "") << "a password is never told";
  const AccessibleInfo e = win.DescribeChild(*edit);
  EXPECT_EQ(e.role, AccessibleRole::TextEntry);
  EXPECT_EQ(e.name, "") << "the label stands before the password entry, not this one";
  EXPECT_EQ(e.description, "página");
  EXPECT_TRUE(e.Has(AccessibleState::Editable));
  EXPECT_EQ(edit->AccessibleText(), "1 / 3");
  EXPECT_TRUE(edit->SetAccessibleText("2"));
  EXPECT_EQ(edit->Text(), "2");

  const AccessibleInfo c = win.DescribeChild(*combo);
  EXPECT_EQ(c.role, AccessibleRole::ComboBox);
  EXPECT_FALSE(c.Has(AccessibleState::Expanded));
  EXPECT_EQ(combo->AccessibleText(), "50 %");
  // Must hold before item 1 is described below, hence ASSERT rather than EXPECT.
  ASSERT_EQ(combo->AccessibleItemCount(), 2);
  EXPECT_TRUE(combo->DescribeItem(1).Has(AccessibleState::Selected));
  EXPECT_TRUE(combo->DoAccessibleAction(AccessibleAction::Open));
  EXPECT_TRUE(win.DescribeChild(*combo).Has(AccessibleState::Expanded));
  // Choosing an item this way also closes the list that the Open action opened, as a mouse click
  // on the item does.
  EXPECT_TRUE(combo->SelectAccessibleItem(0));
  EXPECT_EQ(combo->Selected(), 0);
  EXPECT_FALSE(combo->IsOpen());

  const AccessibleInfo l = win.DescribeChild(*label);
  EXPECT_EQ(l.role, AccessibleRole::StatusBar);
  EXPECT_EQ(l.name, "Listo");
  EXPECT_FALSE(l.Has(AccessibleState::Focusable));

  EXPECT_EQ(win.Describe().role, AccessibleRole::Window);
  EXPECT_EQ(win.Describe().name, "LxWindow");
}

TEST_F(A11yWindow, ActionsRunWhatTheMouseWould) {
  int clicks = 0;
  auto* button = win.CreateButton("Firmar", {0, 0, 100, 30});
  button->OnClick([&] { ++clicks; });
  EXPECT_TRUE(button->DoAccessibleAction(AccessibleAction::Press));
  EXPECT_FALSE(button->DoAccessibleAction(AccessibleAction::Open));
  button->SetEnabled(false);
  EXPECT_FALSE(button->DoAccessibleAction(AccessibleAction::Press));
  // Only the first of the three calls ran the handler: a button has no Open action, and a disabled
  // one refuses Press.
  EXPECT_EQ(clicks, 1);

  auto* list = win.CreateListView({0, 40, 300, 200});
  list->SetViewMode(ListViewMode::Cards);
  list->SetColumns({"Certificado", "Origen", "Emisor"});
  list->AddRow({"Ana", "", {"PKCS#12", "CA"}, 0});
  list->AddRow({"Luis", "", {"DNIe", "DGP"}, 0});
  ASSERT_EQ(list->AccessibleItemCount(), 2);
  const AccessibleInfo item = list->DescribeItem(1);
  EXPECT_EQ(item.role, AccessibleRole::ListItem);
  EXPECT_EQ(item.name, "Luis");
  // The first column title belongs to the name, so the details pair with the titles from the
  // second on: "Origen" with "DNIe", "Emisor" with "DGP".
  EXPECT_EQ(item.description, "Origen: DNIe, Emisor: DGP");
  EXPECT_FALSE(item.Has(AccessibleState::Selected));
  EXPECT_TRUE(list->SelectAccessibleItem(1));
  EXPECT_TRUE(list->DescribeItem(1).Has(AccessibleState::Selected));
  // Two rows make 0 and 1 the valid indexes; 2 is one past the end and is refused.
  EXPECT_FALSE(list->SelectAccessibleItem(2));
}

// One place keeps who is hovered, pressed and focused: moving between
// controls, pressing and dragging out, and Tab agree with it.
TEST_F(A11yWindow, InteractionStateIsKeptOnceByTheWindow) {
  auto* a = win.CreateButton("a", {0, 0, 50, 30});
  auto* b = win.CreateEdit("", {60, 0, 50, 30});
  Impl().Move({10, 10});
  EXPECT_TRUE(a->IsHovered());
  Impl().Move({70, 10});
  EXPECT_FALSE(a->IsHovered());
  EXPECT_TRUE(b->IsHovered());
  // x 70 lies in b, which spans 60 to 110. The press gives b the focus and holds until the
  // release, wherever the pointer goes.
  Impl().Press({70, 10});
  EXPECT_TRUE(b->IsPressed());
  EXPECT_TRUE(b->IsFocused());
  Impl().Move({10, 10});  // dragged out: nothing looks hovered meanwhile
  EXPECT_FALSE(a->IsHovered());
  EXPECT_FALSE(b->IsHovered());
  Impl().Release({10, 10});
  EXPECT_FALSE(b->IsPressed());
  // b kept the focus although the release fell outside it. It is last in the order, so Tab wraps
  // to a.
  Impl().PressKey(Key::Tab);
  EXPECT_TRUE(a->IsFocused());
  EXPECT_FALSE(b->IsFocused());
  win.SetFocus(b);  // without events, yet shown focused
  EXPECT_TRUE(b->IsFocused());
  EXPECT_TRUE(win.DescribeChild(*b).Has(AccessibleState::Focused));
  EXPECT_FALSE(a->IsFocused());
  win.RemoveControl(b, true);
  // Removing the focused control leaves no focus at all; it does not pass to a.
  EXPECT_EQ(win.Focus(), nullptr);
  Impl().Leave();
  EXPECT_FALSE(a->IsHovered());
}

TEST_F(A11yWindow, AnnouncementsReachThePlatform) {
  win.Announce("Página 2 de 3");
  win.Announce("");
  // The fake's list shows what got through to the platform: of the two calls, only the first.
  EXPECT_EQ(Impl().announcements, (std::vector<std::string>{"Página 2 de 3"}));
}

TEST(NameFromLabel, DropsTheColonAndBlanks) {
  EXPECT_EQ(NameFromLabel("Contraseña:"), "Contraseña");
  EXPECT_EQ(NameFromLabel(" Sello visual "), "Sello visual");
  EXPECT_EQ(NameFromLabel(":"), "");
}

}  // namespace
}  // namespace Lx

namespace Lx {
namespace {

// A fixed layout taller than its window scrolls: the focus brings each
// control into view, clicks and descriptions use what is shown.
TEST(ScrolledWindow, FocusScrollsTheContentsIntoView) {
  LxApp app{0, nullptr, Fake::MakePlatform()};
  CWindow win;
  win.SetRect({0, 0, 300, 200});
  ASSERT_TRUE(win.Create());
  // Tells the window the size of its visible area, which the scroll range is worked out from.
  win.SizeChanged({300, 200});
  int clicks = 0;
  win.CreateButton("arriba", {10, 10, 100, 30});
  auto* low = win.CreateButton("abajo", {10, 400, 100, 30});
  low->OnClick([&] { ++clicks; });
  // The far corner of the furthest control: 10 + 100 wide, 400 + 30 high.
  EXPECT_EQ(win.ContentSize(), (Size{110, 430}));
  auto& impl = FakeWindowImpl::Of(win);
  impl.PressKey(Key::Tab);
  EXPECT_EQ(win.ScrollPosition(), (Point{0, 0}));
  impl.PressKey(Key::Tab);
  ASSERT_EQ(win.Focus(), low);
  EXPECT_EQ(win.ScrollPosition(), (Point{0, 230}));  // as far as the contents go
  // Descriptions give the shown place, not the layout one: 400 - 230 = 170, so the button ends
  // exactly at the window's lower edge, 200.
  EXPECT_EQ(win.DescribeChild(*low).rect, (Rect{10, 170, 100, 30}));
  impl.Click({20, 180});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(win.TooltipAt({20, 180}), "");
  low->SetAccessibleDescription("baja");
  EXPECT_EQ(win.TooltipAt({20, 180}), "baja");
  // Built by hand to place the wheel at x 250, clear of both buttons, which end at x 110. With no
  // control to take it, the window scrolls its contents, stopping at 0.
  Event wheel;
  wheel.type = EventType::Wheel;
  wheel.x = 250;
  wheel.y = 20;
  wheel.wheel = 10;  // up, over no control
  impl.Route(wheel);
  EXPECT_EQ(win.ScrollPosition(), (Point{0, 0}));
  win.SizeChanged({300, 500});  // room for all: nothing scrolls
  EXPECT_EQ(win.ScrollPosition(), (Point{0, 0}));
}

}  // namespace
}  // namespace Lx
