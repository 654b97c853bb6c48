// SPDX-License-Identifier: GPL-3.0-or-later
// The GTK window backend: one top-level GtkWindow holding one drawing area
// that receives all input. GTK signals become Lx::Event records routed by
// the owning window. Declared without GTK types.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "lx/backend.h"
#include "lx/gtk/gtk_accessible.h"

struct _GtkWidget;

namespace Lx {

class CGtkWindowImpl : public CWindowImpl {
 public:
  CGtkWindowImpl() = default;
  ~CGtkWindowImpl() override;

  bool Create(CWindow* owner, const std::string& title, Size size) override;
  void Show() override;
  void Hide() override;
  void Close() override;
  void Destroy() override;
  void InvalidateRect(const Rect* rect) override;
  void SetTitle(const std::string& title) override;
  void SetResizable(bool resizable) override;
  void SetMinSize(Size size) override;
  void SetMaxSize(Size size) override;
  void Center() override;
  void* GetNativeHandle() override { return window_; }
  bool SetTimer(uint32_t id, uint32_t milliseconds) override;
  void KillTimer(uint32_t id) override;
  void SetBusyCursor(bool busy) override;
  void SetCrosshairCursor(bool on) override;
  void Announce(const std::string& text) override;

  // --- used by the signal handlers (gtk_window_impl_signals.cpp)
  CWindow* Owner() const { return owner_; }
  _GtkWidget* Area() const { return area_; }
  // GTK destroyed the native window: forget it, keep this object.
  void ForgetNative();
  Size lastSize;

  struct TimerRecord {
    CGtkWindowImpl* impl;
    uint32_t id;
  };

 private:
  void KillAllTimers();
  void DetachAndDestroy();

  CWindow* owner_ = nullptr;
  _GtkWidget* window_ = nullptr;
  _GtkWidget* area_ = nullptr;
  std::unique_ptr<CGtkAccessibleTree> accessible_;
  std::map<uint32_t, uint32_t> timerSources_;
  std::map<uint32_t, std::unique_ptr<TimerRecord>> timerRecords_;
};

// Connects the signals of the window and its drawing area (input, drawing,
// size, focus, drops, tooltips).
void ConnectWindowSignals(CGtkWindowImpl* impl, _GtkWidget* window, _GtkWidget* area);
// GLib timeout callback; `data` is a CGtkWindowImpl::TimerRecord.
int TimerCallback(void* data);

}  // namespace Lx
