// SPDX-License-Identifier: GPL-3.0-or-later
// Event routing, painting order, window and dialog life on the fake backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lx/app.h"
#include "lx/button.h"
#include "lx/dialog.h"
#include "lx/edit.h"
#include "lx/label.h"
#include "lx/window.h"
#include "tests/fakes/lx_fake_backend.h"

namespace Lx {
namespace {

// A control that logs every event it receives and can be told to handle them.
class Probe : public CControl {
 public:
  // The log is borrowed, normally from the window, so control and window entries share one
  // sequence. With handles false the probe records an event but lets it travel on.
  Probe(std::string name, std::vector<std::string>* log, bool handles = true)
      : name_(std::move(name)), log_(log), handles_(handles) {}
  // The fixed colour shows up as #010203ff in the recorded canvas lines, which is how the painting
  // test recognises a probe.
  void Paint(CCanvas& c) override { c.FillRect(rect_, {1, 2, 3, 255}); }
  void OnEvent(Event& e) override {
    // Entries read name:type@x,y, with the type as its enum number. The expected strings rely on 1
    // for move, 2 press, 3 release, 5 wheel, 8 character, 9 focus gained and 10 focus lost, so
    // renumbering EventType breaks them.
    log_->push_back(name_ + ":" + std::to_string(static_cast<int>(e.type)) + "@" + std::to_string(e.x) + "," +
                    std::to_string(e.y));
    if (handles_) e.handled = true;
  }
  bool IsHitTestable() const override { return hit; }
  bool PaintsOnTop() const override { return onTop; }
  bool hit = true;
  bool onTop = false;

 private:
  std::string name_;
  std::vector<std::string>* log_;
  bool handles_;
};

// Writes a "win:" entry for each handler the window's routing ends in. As the probes write to the
// same vector, a test can compare the exact order of control and window calls.
class LogWindow : public CWindow {
 public:
  std::vector<std::string> log;
  void OnLButtonDown(uint32_t, const Point& p) override { Add("win:ldown", p); }
  void OnLButtonUp(uint32_t, const Point& p) override { Add("win:lup", p); }
  void OnRButtonDown(uint32_t, const Point& p) override { Add("win:rdown", p); }
  void OnMouseMove(uint32_t, const Point& p) override { Add("win:move", p); }
  void OnMouseWheel(uint32_t, int32_t steps, const Point&) override {
    log.push_back("win:wheel" + std::to_string(steps));
  }
  // The entry holds key number and modifiers, so Escape alone is "win:key27/0" and Shift+Tab is
  // "win:key9/1".
  void OnKeyDown(Key k, uint32_t mods) override {
    log.push_back("win:key" + std::to_string(static_cast<int>(k)) + "/" + std::to_string(mods));
  }
  void OnChar(uint16_t cp) override { log.push_back("win:char" + std::to_string(cp)); }
  // Takes just the character 'o' and does not look at the modifiers. It relies on the window
  // calling it for Control combinations only, which ShortcutsComeBeforeTheFocusControl checks by
  // sending a plain 'o'.
  bool OnShortcut(const Event& e) override {
    if (e.type != EventType::Char || e.key != 'o') return false;
    log.push_back("win:shortcut");
    return true;
  }

 private:
  void Add(const std::string& what, const Point& p) {
    log.push_back(what + "@" + std::to_string(p.x) + "," + std::to_string(p.y));
  }
};

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(win.Create()); }
  // The window takes over the new probe; the returned pointer is for changing its flags or
  // rectangle and must not be deleted unless RemoveControl gave the probe back.
  Probe* AddProbe(const std::string& name, Rect r, bool handles = true) {
    auto* p = win.AddControl(new Probe(name, &win.log, handles));
    p->SetRect(r);
    return p;
  }
  FakeWindowImpl& Impl() { return FakeWindowImpl::Of(win); }

  // Declared ahead of win so that the platform exists before the window is created and until after
  // it is destroyed.
  LxApp app{0, nullptr, Fake::MakePlatform()};
  LogWindow win;
};

TEST_F(FrameworkTest, CreateAppliesDefaultTitleAndSize) {
  EXPECT_EQ(Impl().title, "LxWindow");
  EXPECT_EQ(Impl().createSize, (Size{800, 600}));
  CWindow w;
  w.SetTitle("Otra");
  // One zero dimension is enough to drop the whole size: the height of 50 is replaced too, giving
  // 800 by 600.
  w.SetRect({0, 0, 0, 50});
  ASSERT_TRUE(w.Create());
  EXPECT_EQ(FakeWindowImpl::Of(w).title, "Otra");
  EXPECT_EQ(w.GetRect(), (Rect{0, 0, 800, 600}));
}

TEST_F(FrameworkTest, FailedNativeCreateLeavesNoBackend) {
  CWindow w;
  // Only the next native creation fails. The CWindow object itself survives it with a null Impl,
  // and the calls below must cope with that.
  FakeWindowImpl::FailNextCreates(1);
  EXPECT_FALSE(w.Create());
  EXPECT_EQ(w.Impl(), nullptr);
  w.Show();  // operations without a native window do nothing
  EXPECT_FALSE(w.SetTimer(1, 10));
}

TEST_F(FrameworkTest, PressMovesFocusWithFreshEventsThenCaptures) {
  AddProbe("a", {0, 0, 50, 50});
  AddProbe("b", {60, 0, 50, 50});
  Impl().Press({10, 10});
  // The release ends the first capture while focus stays on a, so the next press has a focus to
  // move and no capture in its way.
  Impl().Release({10, 10});
  win.log.clear();
  Impl().Press({70, 10});
  // Focus lost (10) to a, focus gained (9) to b, both with zeroed fields, then the press.
  EXPECT_EQ(win.log, (std::vector<std::string>{"a:10@0,0", "b:9@0,0", "b:2@70,10"}));
  EXPECT_EQ(win.Capture(), win.Children()[1]);
  EXPECT_EQ(win.Focus(), win.Children()[1]);
}

TEST_F(FrameworkTest, CapturedControlGetsMovesAndReleaseOutsideItself) {
  AddProbe("a", {0, 0, 50, 50});
  AddProbe("b", {60, 0, 50, 50});
  Impl().Press({10, 10});
  win.log.clear();
  // The point lies over b, yet a still gets the move because its press captured the mouse. The
  // release at 200,200 is outside both probes and also goes to a, then the capture ends.
  Impl().Move({70, 10});
  Impl().Release({200, 200});
  EXPECT_EQ(win.log, (std::vector<std::string>{"a:1@70,10", "a:3@200,200"}));
  EXPECT_EQ(win.Capture(), nullptr);
}

TEST_F(FrameworkTest, UnhandledEventsAlsoReachTheWindowHandler) {
  AddProbe("a", {0, 0, 50, 50}, /*handles=*/false);
  // The press gives a the focus even though it handles nothing. The right release leaves no "win:"
  // entry since LogWindow does not override that handler.
  Impl().Click({10, 10}, MouseButton::Right);
  // Middle presses and releases arrive at the window's left-button handlers.
  Impl().Click({10, 10}, MouseButton::Middle);
  Impl().Wheel({10, 10}, -1);
  EXPECT_EQ(win.log, (std::vector<std::string>{"a:9@0,0", "a:2@10,10", "win:rdown@10,10", "a:3@10,10",
                                               "a:2@10,10", "win:ldown@10,10", "a:3@10,10", "win:lup@10,10",
                                               "a:5@10,10", "win:wheel-1"}));
}

TEST_F(FrameworkTest, MovingBetweenControlsTellsTheOldOneFirst) {
  AddProbe("a", {0, 0, 50, 50});
  AddProbe("b", {60, 0, 50, 50});
  Impl().Move({10, 10});
  // The old control receives the new position, 70,10, which is outside its own rectangle, so it
  // can tell that the pointer has gone.
  Impl().Move({70, 10});
  // Leaving is reported as a move to -9999,-9999, a point no control covers. b hears of it as the
  // old hover control, then the window as the one left to receive it.
  Impl().Leave();
  EXPECT_EQ(win.log, (std::vector<std::string>{"a:1@10,10", "a:1@70,10", "b:1@70,10", "b:1@-9999,-9999",
                                               "win:move@-9999,-9999"}));
  EXPECT_EQ(win.Hover(), nullptr);
}

TEST_F(FrameworkTest, HitTestSkipsHiddenDisabledAndLabelsAndPrefersLaterChildren) {
  AddProbe("under", {0, 0, 100, 100});
  AddProbe("over", {0, 0, 100, 100});
  Impl().Click({5, 5});
  // Entry 0 is the focus-gained event, so the press is entry 1.
  EXPECT_EQ(win.log.at(1), "over:2@5,5");
  win.log.clear();
  win.Children()[1]->SetEnabled(false);
  // The label covers the same area and is the latest child, so the press gets to "under" only if
  // labels are skipped.
  auto* label = win.CreateLabel("texto", {0, 0, 100, 100});
  Impl().Click({5, 5});
  // Two focus events, lost by "over" and gained by "under", come ahead of the press.
  EXPECT_EQ(win.log.at(2), "under:2@5,5");
  win.log.clear();
  win.Children()[0]->SetVisible(false);
  Impl().Click({5, 5});
  EXPECT_EQ(win.log.at(0), "win:ldown@5,5");
  EXPECT_NE(win.Focus(), label);
}

TEST_F(FrameworkTest, DisabledButtonPressReachesWindowWithoutFocusChange) {
  auto* b = win.CreateButton("Firmar", {0, 0, 100, 30});
  // A disabled control is passed over by the hit test, so the press counts as one on the bare
  // window: no focus, no capture, just the window's handler.
  b->SetEnabled(false);
  Impl().Press({10, 10});
  EXPECT_EQ(win.Focus(), nullptr);
  EXPECT_EQ(win.log, (std::vector<std::string>{"win:ldown@10,10"}));
}

TEST_F(FrameworkTest, PopupSeesMouseFirstAndStopsItWhenHandled) {
  AddProbe("a", {0, 0, 50, 50});
  auto* popup = AddProbe("popup", {100, 100, 10, 10});
  win.SetPopup(popup);
  // The press is far outside the popup's rectangle, but the popup is asked first wherever the
  // pointer is. As it handles the event, a gets neither the press nor the focus.
  Impl().Press({10, 10});
  EXPECT_EQ(win.log, (std::vector<std::string>{"popup:2@10,10"}));
  // Destroying the control must also clear the popup pointer, or the next mouse event would go to
  // a deleted object.
  win.RemoveControl(popup, true);
  EXPECT_EQ(win.Popup(), nullptr);
}

TEST_F(FrameworkTest, ReleaseTakenByAPopupStillEndsTheCapture) {
  AddProbe("a", {0, 0, 50, 50});
  auto* popup = AddProbe("popup", {0, 60, 50, 50});
  Impl().Press({10, 10});  // a captures the mouse
  win.SetPopup(popup);     // and its press opens a popup, as a combo box's list
  Impl().Release({10, 10});
  EXPECT_EQ(win.log.back(), "popup:3@10,10");
  EXPECT_EQ(win.Capture(), nullptr);
  win.SetPopup(nullptr);
  win.log.clear();
  Impl().Move({200, 200});  // a capture left behind would hand this to a
  EXPECT_EQ(win.log, (std::vector<std::string>{"win:move@200,200"}));
}

TEST_F(FrameworkTest, UnhandledPopupEventContinuesToTheControlUnderIt) {
  AddProbe("a", {0, 0, 50, 50});
  auto* popup = AddProbe("popup", {100, 100, 10, 10}, /*handles=*/false);
  win.SetPopup(popup);
  // After the popup declines, the normal route runs in full, including the focus change ahead of
  // the press.
  Impl().Press({10, 10});
  EXPECT_EQ(win.log, (std::vector<std::string>{"popup:2@10,10", "a:9@0,0", "a:2@10,10"}));
}

TEST_F(FrameworkTest, KeysGoToFocusThenWindowWhenUnhandled) {
  Impl().PressKey(Key::Escape);
  EXPECT_EQ(win.log.at(0), "win:key27/0");
  auto* edit = win.CreateEdit("", {0, 0, 100, 30});
  win.SetFocus(edit);
  win.log.clear();
  Impl().PressKey(Key::Enter);  // an edit without enter handler leaves Enter to the window
  Impl().TypeText("x");
  EXPECT_EQ(edit->Text(), "x");
  // Typing "x" sends a key-down numbered 0 first, which the edit leaves to the window. The
  // character itself is consumed, so there is no "win:char" entry.
  EXPECT_EQ(win.log, (std::vector<std::string>{"win:key13/0", "win:key0/0"}));
}

// Control shortcuts reach the window before the focus control, which keeps
// what the window does not take.
TEST_F(FrameworkTest, ShortcutsComeBeforeTheFocusControl) {
  auto* probe = AddProbe("p", {0, 0, 50, 50});
  win.SetFocus(probe);
  Event e;
  e.type = EventType::Char;
  e.key = 'o';
  e.modifiers = Mod::Control;
  // Routed directly rather than through the fake window, so the test keeps the event and can read
  // its handled flag.
  win.RouteEvent(e);
  EXPECT_TRUE(e.handled);
  // Starts from a blank event, because handled is still true from the previous routing.
  e = {};
  e.type = EventType::Char;
  e.key = 'x';
  e.modifiers = Mod::Control;
  // OnShortcut returns false for 'x', so the probe gets the character after all.
  win.RouteEvent(e);
  e = {};
  e.type = EventType::Char;
  e.key = 'o';  // without Control: typed text
  win.RouteEvent(e);
  EXPECT_EQ(win.log, (std::vector<std::string>{"win:shortcut", "p:8@0,0", "p:8@0,0"}));
}

TEST_F(FrameworkTest, TabWalksFocusableControlsInCreationOrderAndWraps) {
  auto* a = win.CreateButton("a", {0, 0, 10, 10});
  win.CreateLabel("l", {0, 20, 10, 10});
  auto* hidden = win.CreateButton("h", {0, 40, 10, 10});
  hidden->SetVisible(false);
  auto* b = win.CreateEdit("", {0, 60, 10, 10});
  auto* c = win.CreateButton("c", {0, 80, 10, 10});
  std::vector<CControl*> seen;
  // Four presses for three eligible controls show the wrap: a, b, c, then a again. The label and
  // the hidden button are passed over.
  for (int i = 0; i < 4; ++i) {
    Impl().PressKey(Key::Tab);
    seen.push_back(win.Focus());
  }
  EXPECT_EQ(seen, (std::vector<CControl*>{a, b, c, a}));
  EXPECT_TRUE(a->IsFocused());
  EXPECT_FALSE(c->IsFocused());  // it got the focus-lost event
  // Going backwards from a, the first control, wraps to c, the last.
  Impl().PressKey(Key::Tab, Mod::Shift);
  EXPECT_EQ(win.Focus(), c);
  EXPECT_TRUE(win.log.empty()) << "Tab must not reach the window while a control can take focus";
}

TEST_F(FrameworkTest, TabReachesWindowWhenNothingCanTakeFocus) {
  win.CreateLabel("solo", {0, 0, 10, 10});
  Impl().PressKey(Key::Tab, Mod::Shift);
  EXPECT_EQ(win.log, (std::vector<std::string>{"win:key9/1"}));
}

TEST_F(FrameworkTest, PaintsBackgroundThenChildrenClippedThenTopmostUnclipped) {
  win.SetRect({0, 0, 200, 100});
  win.SetBackgroundColor({9, 9, 9, 255});
  auto* top = AddProbe("top", {5, 5, 10, 10});
  // Added first but painted last, and clipped to the window area instead of its own rectangle, so
  // it can draw over its neighbours and beyond its bounds.
  top->onTop = true;
  AddProbe("plain", {20, 20, 30, 30});
  AddProbe("hidden", {0, 0, 5, 5})->SetVisible(false);
  RecordingCanvas c = Impl().Paint();
  // The background reaches one pixel past each edge, so a 200 by 100 window is filled from -1,-1
  // with 202 by 102. The hidden probe leaves no lines at all.
  EXPECT_EQ(c.Lines(),
            (std::vector<std::string>{"FillRect -1,-1,202,102 #090909ff", "Save", "ClipRect 20,20,30,30",
                                      "FillRect 20,20,30,30 #010203ff", "Restore", "Save",
                                      "ClipRect -1,-1,202,102", "FillRect 5,5,10,10 #010203ff", "Restore"}));
}

TEST_F(FrameworkTest, SizeChangeUpdatesRectCallsOnSizeAndRepaints) {
  struct SizeWindow : CWindow {
    Size seen;
    void OnSize(const Size& s) override { seen = s; }
  } w;
  ASSERT_TRUE(w.Create());
  auto& impl = FakeWindowImpl::Of(w);
  // Creation may already have asked for repaints, so the test compares with this count instead of
  // zero.
  const int before = impl.invalidateCount;
  impl.Resize({321, 123});
  EXPECT_EQ(w.GetRect(), (Rect{0, 0, 321, 123}));
  EXPECT_EQ(w.seen, (Size{321, 123}));
  EXPECT_GT(impl.invalidateCount, before);
}

TEST_F(FrameworkTest, RemoveControlClearsEveryPointerAndCanHandBack) {
  auto* p = AddProbe("a", {0, 0, 50, 50});
  // The move sets hover, the press sets focus and capture, and SetPopup sets the fourth pointer,
  // so all four refer to p before it is removed.
  Impl().Move({1, 1});
  Impl().Press({1, 1});
  win.SetPopup(p);
  // With destroy false the caller owns the control again, hence the delete at the end. A pointer
  // left in the window would dangle from then on.
  win.RemoveControl(p, /*destroy=*/false);
  EXPECT_EQ(win.Focus(), nullptr);
  EXPECT_EQ(win.Hover(), nullptr);
  EXPECT_EQ(win.Capture(), nullptr);
  EXPECT_EQ(win.Popup(), nullptr);
  EXPECT_EQ(p->Parent(), nullptr);
  EXPECT_TRUE(win.Children().empty());
  delete p;
}

TEST_F(FrameworkTest, TimersNeedIdIntervalAndNativeWindow) {
  struct TimerWindow : CWindow {
    std::vector<uint32_t> fired;
    void OnTimer(uint32_t id) override { fired.push_back(id); }
  } w;
  EXPECT_FALSE(w.SetTimer(1, 500));  // not created
  ASSERT_TRUE(w.Create());
  // Id 0 and interval 0 are refused even with a native window, so SetTimer returning false does
  // not always mean the window is missing.
  EXPECT_FALSE(w.SetTimer(0, 500));
  EXPECT_FALSE(w.SetTimer(1, 0));
  EXPECT_TRUE(w.SetTimer(7, 500));
  FakeWindowImpl::Of(w).FireTimer(7);
  w.KillTimer(7);
  // Firing a killed timer must not reach OnTimer, which is why fired holds a single 7.
  FakeWindowImpl::Of(w).FireTimer(7);
  EXPECT_EQ(w.fired, (std::vector<uint32_t>{7}));
}

TEST(ControlTest, BackgroundAndInvalidateWithoutWindow) {
  // Built on the stack with no parent and no application, so the background colour has to come
  // from the default.
  CButton loose("x");
  EXPECT_EQ(loose.GetBackgroundColor(), kDefaultWindowBackground);
  EXPECT_EQ(loose.GetWindow(), nullptr);
  loose.Invalidate();  // nothing to repaint, nothing breaks
}

// --- dialogs

class TestDialog : public CDialog {
 public:
  using CDialog::CDialog;
  bool OnCreate() override {
    // The "button" case of DoModalReturnsWhatEndedIt clicks at 20,20, which must stay inside this
    // rectangle.
    CreateButton("Aceptar", {10, 10, 100, 30})->OnClick(this, &TestDialog::Accept);
    return true;
  }
  void OnKeyDown(Key k, uint32_t) override {
    if (k == Key::Escape) EndDialog(kDialogCancelled);
  }
  void Accept() { EndDialog(kDialogAccepted); }
  int destroyed = 0;
  // Counts the call, then forwards it so that the base class still does its own part when the
  // window is destroyed.
  void OnDestroy() override {
    ++destroyed;
    CDialog::OnDestroy();
  }
};

TEST_F(FrameworkTest, DialogDefaults) {
  TestDialog d(&win);
  EXPECT_TRUE(d.IsDialog());
  EXPECT_EQ(d.Title(), "Dialog");
  EXPECT_EQ(d.GetRect(), (Rect{0, 0, 400, 300}));
  EXPECT_EQ(d.Owner(), &win);
}

TEST_F(FrameworkTest, DoModalReturnsWhatEndedIt) {
  struct Case {
    const char* name;
    // Plays the user's part while DoModal is blocked in its nested loop.
    std::function<void(CDialog&)> script;
    int32_t expected;
  };
  const Case cases[] = {
      {"button",
       [](CDialog& d) {
         FakeWindowImpl::Of(d).Click({20, 20});
       },
       kDialogAccepted},
      {"escape", [](CDialog& d) { FakeWindowImpl::Of(d).PressKey(Key::Escape); }, kDialogCancelled},
      {"frame", [](CDialog& d) { FakeWindowImpl::Of(d).UserClose(); }, kDialogClosed},
  };
  auto& backend = FakeAppBackend::Get();
  for (const Case& c : cases) {
    TestDialog d(&win);
    // Must be queued before DoModal, which returns only once something has ended the dialog.
    backend.QueueModal(c.script);
    const int before = Impl().invalidateCount;
    EXPECT_EQ(d.DoModal(), c.expected) << c.name;
    EXPECT_TRUE(d.Done()) << c.name;
    // The native window is already gone when DoModal returns, though the C++ object lives until
    // the end of the iteration.
    EXPECT_EQ(d.Impl(), nullptr) << c.name;
    EXPECT_GT(Impl().invalidateCount, before) << c.name << ": owner repainted";
    // OnDestroy runs when the frame is closed but not when EndDialog ends the loop.
    EXPECT_EQ(d.destroyed, c.expected == kDialogClosed ? 1 : 0) << c.name;
  }
  EXPECT_FALSE(backend.quitCalled) << "closing a dialog never ends the application";
}

TEST_F(FrameworkTest, DoModalFailsWhenTheNativeWindowCannotBeCreated) {
  TestDialog d(&win);
  // A dialog that never opened gives its own result, distinct from one the user closed.
  FakeWindowImpl::FailNextCreates(1);
  EXPECT_EQ(d.DoModal(), kDialogFailed);
}

// --- the application object

class AppWindow : public CWindow {
 public:
  explicit AppWindow(bool* deleted) : deleted_(deleted) {}
  // Writes through the pointer, so the flag has to outlive the window. The tests declare it before
  // the app, which deletes the window.
  ~AppWindow() override { *deleted_ = true; }
  bool OnCreate() override { return createOk; }
  bool createOk = true;

 private:
  bool* deleted_;
};

TEST(AppTest, RunShowsMainWindowAndExitsWithQuitCode) {
  bool deleted = false;
  LxApp app(0, nullptr, Fake::MakePlatform());
  EXPECT_EQ(LxApp::Current(), &app);
  // Allocated with new because the app takes ownership. After Run the pointer is dead, so the
  // checks on the window are made inside the loop function.
  auto* w = new AppWindow(&deleted);
  app.SetMainWindow(w);
  auto& backend = FakeAppBackend::Get();
  // Takes the place of the native main loop. By the time it is called, Run has already created,
  // shown and centred the window.
  backend.mainLoop = [&] {
    auto& impl = FakeWindowImpl::Of(*w);
    EXPECT_TRUE(impl.shown);
    EXPECT_EQ(impl.centerCount, 1);
    impl.UserClose();  // destroying the main window quits with 0
  };
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(backend.quitCalled);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(app.MainWindow(), nullptr);
}

TEST(AppTest, RunFailurePaths) {
  {
    LxApp app(0, nullptr, Fake::MakePlatform());
    EXPECT_EQ(app.Run(), 1) << "no main window";
  }
  {
    bool deleted = false;
    LxApp app(0, nullptr, Fake::MakePlatform());
    auto* w = new AppWindow(&deleted);
    // Set before Run, since that is where the window is created and OnCreate is asked.
    w->createOk = false;
    app.SetMainWindow(w);
    EXPECT_EQ(app.Run(), 1) << "OnCreate failed";
    EXPECT_TRUE(deleted);
    // The failure is found before the loop would start, so Run returns 1 without entering it.
    EXPECT_EQ(FakeAppBackend::Get().runCount, 0);
  }
  {
    bool deleted = false;
    LxApp app(0, nullptr, Fake::MakePlatform());
    app.SetMainWindow(new AppWindow(&deleted));
    app.SetNoDisplayMessage("Programa: sin pantalla");
    FakeAppBackend::Get().ready = false;
    // Capture has to start before Run, which prints the message followed by a newline.
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.Run(), 1) << "no display";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Programa: sin pantalla\n");
    EXPECT_EQ(FakeAppBackend::Get().runCount, 0);
  }
}

TEST(AppTest, CurrentApplicationIsTheNewestAndClearedOnlyByItself) {
  // Allocated with new so the older one can be deleted first. Its destructor must leave Current
  // alone, as that already points to the second.
  auto* first = new LxApp(0, nullptr, Fake::MakePlatform());
  auto* second = new LxApp(0, nullptr, Fake::MakePlatform());
  EXPECT_EQ(LxApp::Current(), second);
  delete first;
  EXPECT_EQ(LxApp::Current(), second);
  delete second;
  // Current becomes null instead of going back to an earlier application, which here no longer
  // exists.
  EXPECT_EQ(LxApp::Current(), nullptr);
}

TEST(AppTest, ClosingMainWindowDuringDialogEndsBothLoopsWithZero) {
  bool deleted = false;
  LxApp app(0, nullptr, Fake::MakePlatform());
  auto* w = new AppWindow(&deleted);
  app.SetMainWindow(w);
  auto& backend = FakeAppBackend::Get();
  // Starts at a value other than the expected one, so the check below fails if DoModal never
  // returned a result.
  int32_t dialogResult = -5;
  backend.mainLoop = [&] {
    TestDialog d(w);
    // Closes the main window from inside the dialog's nested loop. That loop must end first with
    // kDialogClosed, so that the outer one can return and Run can give 0.
    backend.QueueModal([&](CDialog&) { FakeWindowImpl::Of(*w).UserClose(); });
    dialogResult = d.DoModal();
  };
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(dialogResult, kDialogClosed);
  EXPECT_TRUE(backend.quitCalled);
}

}  // namespace
}  // namespace Lx
