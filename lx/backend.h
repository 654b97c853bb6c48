// SPDX-License-Identifier: GPL-3.0-or-later
// The two platform interfaces behind the toolkit. A platform (lx/platform.h)
// makes them: the GTK one (lx/gtk/platform.h) or the test fakes
// (tests/fakes/lx_fake_backend.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "lx/geometry.h"

namespace Lx {

class CWindow;

// One native window serving one toolkit window; owned by that window.
class CWindowImpl {
 public:
  virtual ~CWindowImpl() = default;
  virtual bool Create(CWindow* owner, const std::string& title, Size size) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Asks to close, as the window frame's close button does (runs OnClose).
  virtual void Close() = 0;
  // Destroys the native window with the owner link cut first, so no close
  // or destroy handler runs.
  virtual void Destroy() = 0;
  // Null repaints everything. Repaints before returning.
  virtual void InvalidateRect(const Rect* rect) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetResizable(bool resizable) = 0;
  virtual void SetMinSize(Size size) = 0;
  virtual void SetMaxSize(Size size) = 0;
  virtual void Center() = 0;
  virtual void* GetNativeHandle() = 0;
  // Repeating timer delivered to the owner's OnTimer until killed.
  virtual bool SetTimer(uint32_t id, uint32_t milliseconds) {
    (void)id, (void)milliseconds;
    return false;
  }
  virtual void KillTimer(uint32_t id) { (void)id; }
  // The busy (watch) pointer over the window while `busy`, the normal one
  // otherwise; sent to the display at once, as long work blocks the loop.
  virtual void SetBusyCursor(bool busy) { (void)busy; }
  // The crosshair pointer over the window while `on` (something is to be
  // drawn with the pointer), the normal one otherwise.
  virtual void SetCrosshairCursor(bool on) { (void)on; }
  // Says `text` to assistive technology (CWindow::Announce).
  virtual void Announce(const std::string& text) { (void)text; }
};

// The process's event loop; owned by the application object.
class CAppBackend {
 public:
  virtual ~CAppBackend() = default;
  // Runs the main loop until Quit; returns the code given to Quit.
  virtual int32_t Run() = 0;
  virtual void Quit(int32_t exitCode) = 0;
  // Runs a nested loop until *done becomes true or Quit was called.
  virtual bool RunModal(const std::atomic<bool>* done) = 0;
  // False when the platform could not start (no display).
  virtual bool Ready() const { return true; }
};

}  // namespace Lx
