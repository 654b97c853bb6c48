// SPDX-License-Identifier: GPL-3.0-or-later
// Fake window and application backends for tests without a display.
//
// Fake::MakePlatform() is the platform of these fakes: fake application
// backends and windows, and scripted file dialogs and image decoding. A
// binary that links library `fakes_lx` starts with it installed, so windows
// made without an application object are fake too.
//
// Typical test:
//   Lx::LxApp app(0, nullptr, Lx::Fake::MakePlatform());  // a FakeAppBackend
//   MyWindow w;  ASSERT_TRUE(w.Create());  // OnCreate builds the controls
//   Lx::FakeWindowImpl& impl = Lx::FakeWindowImpl::Of(w);
//   impl.Click({10, 10});                 // down + up, routed like GTK does
//   impl.TypeText("ñu");                  // key-down 0 + char per character
//   impl.PressKey(Lx::Key::Enter);
//   Lx::RecordingCanvas c = impl.Paint(); // runs the window's painting
//
// Modal dialogs: DoModal calls the fake app's RunModal, which runs the next
// script queued with FakeAppBackend::Get().QueueModal(fn); the script gets
// the dialog (its window impl is FakeWindowImpl::Of(*dialog)) and drives it,
// e.g. clicking "Aceptar" or calling impl.UserClose(). With no script queued,
// RunModal returns at once and DoModal returns the result stored so far (0).
// A nested loop of a window (RunModal with a flag no dialog owns) runs the
// next script queued with QueueLoop instead.
// Windows created during a test are listed by FakeWindowImpl::Live().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lx/app.h"
#include "lx/backend.h"
#include "lx/dialog.h"
#include "lx/file_dialog.h"
#include "lx/image_file.h"
#include "lx/platform.h"
#include "lx/window.h"
#include "tests/fakes/lx_recording_canvas.h"

namespace Lx {

class FakeWindowImpl : public CWindowImpl {
 public:
  FakeWindowImpl();
  ~FakeWindowImpl() override;

  bool Create(CWindow* owner, const std::string& title, Size size) override;
  void Show() override {
    ++showCount;
    shown = true;
  }
  void Hide() override { shown = false; }
  void Close() override;  // as the frame's close button
  void Destroy() override;
  void InvalidateRect(const Rect* rect) override;
  void SetTitle(const std::string& t) override { title = t; }
  void SetResizable(bool r) override { resizable = r; }
  void SetMinSize(Size s) override { minSize = s; }
  void SetMaxSize(Size s) override { maxSize = s; }
  void Center() override { ++centerCount; }
  void* GetNativeHandle() override { return native ? this : nullptr; }
  bool SetTimer(uint32_t id, uint32_t ms) override;
  void KillTimer(uint32_t id) override { timers.erase(id); }
  void SetBusyCursor(bool busy) override { busyCursor = busy; }
  void SetCrosshairCursor(bool on) override { crosshairCursor = on; }
  void Announce(const std::string& text) override { announcements.push_back(text); }

  // --- driving the window as the GTK backend would
  CWindow* Owner() const { return owner_; }
  void Route(Event e);  // hands one event to the owner's routing
  void Move(Point p, uint32_t mods = 0);
  void Leave();  // pointer left the window: move to (-9999, -9999)
  void Press(Point p, MouseButton b = MouseButton::Left, uint32_t mods = 0);
  void Release(Point p, MouseButton b = MouseButton::Left, uint32_t mods = 0);
  void Click(Point p, MouseButton b = MouseButton::Left, uint32_t mods = 0);
  // The GTK sequence: down, up, down, double click, up.
  void DoubleClick(Point p, uint32_t mods = 0);
  void Wheel(Point p, int32_t steps, uint32_t mods = 0);
  // Key down (+ key up). Printable input goes through TypeText.
  void PressKey(Key k, uint32_t mods = 0);
  // Per character: key-down 0, char event, key-up 0.
  void TypeText(const std::string& utf8, uint32_t mods = 0);
  void FocusIn();
  void FocusOut();
  void Resize(Size s);  // allocation changed
  void FireTimer(uint32_t id);
  // Paints the owner's window on a fresh recording canvas of its size.
  RecordingCanvas Paint();
  // The user closes the window through the frame (OnClose, then destroy).
  void UserClose() { Close(); }

  // --- what the window asked for
  bool native = false;  // the native window exists
  bool shown = false;
  int showCount = 0;
  int centerCount = 0;
  int invalidateCount = 0;
  bool destroyed = false;
  bool resizable = true;
  std::string title;
  Size createSize, minSize, maxSize;
  std::map<uint32_t, uint32_t> timers;  // id -> interval
  bool busyCursor = false;              // the watch pointer is shown
  bool crosshairCursor = false;
  std::vector<std::string> announcements;  // what CWindow::Announce said, in order
  // When set, every invalidation repaints into `lastPaint` as GTK would.
  bool paintOnInvalidate = false;
  RecordingCanvas lastPaint;

  // Makes the next Create calls fail (answers false).
  static void FailNextCreates(int count);
  static FakeWindowImpl& Of(CWindow& w);  // the window's impl (must be fake)
  static const std::vector<FakeWindowImpl*>& Live();

 private:
  void DestroyNative(bool notify);
  CWindow* owner_ = nullptr;
};

class FakeAppBackend : public CAppBackend {
 public:
  int32_t Run() override;
  void Quit(int32_t code) override;
  bool RunModal(const std::atomic<bool>* done) override;
  bool Ready() const override { return ready; }

  // Runs inside Run (the main loop); when unset Run returns at once.
  std::function<void()> mainLoop;
  // Each RunModal pops and runs the front script with the current dialog.
  void QueueModal(std::function<void(CDialog&)> script) { modalScripts.push_back(std::move(script)); }
  std::deque<std::function<void(CDialog&)>> modalScripts;
  // A RunModal that no dialog runs (a window waiting for the pointer, say)
  // pops and runs the front one of these; with none queued it returns.
  void QueueLoop(std::function<void()> script) { loopScripts.push_back(std::move(script)); }
  std::deque<std::function<void()>> loopScripts;
  // Dialog whose DoModal is running (set by the fake's RunModal).
  CDialog* currentDialog = nullptr;

  bool ready = true;
  bool quitCalled = false;
  int32_t exitCode = 0;
  int runCount = 0;
  int runModalCount = 0;

  // The current application's backend (must be fake).
  static FakeAppBackend& Get();
};

namespace Fake {
// The fake platform.
Platform MakePlatform();

// Scripted answers of the platform dialogs and decoders.
// The next ShowOpenFileDialog calls receive the request, may fill it, and
// return what the function returns; with none set they return 2 (cancel).
void SetFileDialog(std::function<int32_t(FileDialogRequest&)> script);
// The same for ShowSaveFileDialog.
void SetSaveDialog(std::function<int32_t(FileDialogRequest&)> script);
// LoadImageFile answers with this; unset it fails with an empty error.
void SetImageLoader(std::function<bool(const std::string&, ImageRGBA&, std::string&)> loader);
}  // namespace Fake

}  // namespace Lx
