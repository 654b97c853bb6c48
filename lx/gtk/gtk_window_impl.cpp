// SPDX-License-Identifier: GPL-3.0-or-later
#define GDK_DISABLE_DEPRECATION_WARNINGS  // gdk_window_process_updates: synchronous repaint
#include "lx/gtk/gtk_window_impl.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "lx/window.h"

namespace Lx {
namespace {

constexpr GdkEventMask kAreaEvents = static_cast<GdkEventMask>(
    GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK |
    GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK |
    GDK_STRUCTURE_MASK | GDK_SCROLL_MASK);

// The work area (the screen less the desktop's panels) of the monitor the
// pointer is on, in the logical pixels windows are sized in (a screen of
// 1440 x 900 at scale 2 has 720 x 450); empty when unknown.
GdkRectangle WorkArea() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// A window never asks for more than the screen can show.
Size FitWorkArea(Size size) {
  const GdkRectangle area = WorkArea();
  if (area.width > 0) size.width = std::min(size.width, area.width);
  if (area.height > 0) size.height = std::min(size.height, area.height);
  return size;
}

}  // namespace

CGtkWindowImpl::~CGtkWindowImpl() {
  KillAllTimers();
  if (window_) DetachAndDestroy();
}

bool CGtkWindowImpl::Create(CWindow* owner, const std::string& title, Size size) {
  owner_ = owner;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  const Size fitted = FitWorkArea(size);
  gtk_window_set_default_size(GTK_WINDOW(window_), fitted.width, fitted.height);
  area_ = NewAccessibleDrawingArea();
  accessible_ = std::make_unique<CGtkAccessibleTree>(owner, area_);
  // A dialog is told as one to the window manager and assistive technology.
  if (owner && owner->IsDialog()) {
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
    atk_object_set_role(gtk_widget_get_accessible(window_), ATK_ROLE_DIALOG);
  }
  gtk_widget_set_can_focus(area_, TRUE);
  gtk_widget_set_app_paintable(area_, TRUE);
  gtk_widget_add_events(area_, kAreaEvents);
  gtk_container_add(GTK_CONTAINER(window_), area_);
  ConnectWindowSignals(this, window_, area_);
  return true;
}

void CGtkWindowImpl::Show() {
  if (!window_) return;
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(area_);
}

void CGtkWindowImpl::Hide() {
  if (window_) gtk_widget_hide(window_);
}

void CGtkWindowImpl::Close() {
  if (window_) gtk_window_close(GTK_WINDOW(window_));
}

void CGtkWindowImpl::Destroy() {
  KillAllTimers();
  if (window_) DetachAndDestroy();
}

// Cuts every link to the owner before GTK destroys the window, so neither
// the destroy handler nor a late signal reaches a window being torn down.
void CGtkWindowImpl::DetachAndDestroy() {
  GtkWidget* window = window_;
  GtkWidget* area = area_;
  owner_ = nullptr;
  window_ = nullptr;
  area_ = nullptr;
  accessible_.reset();
  g_signal_handlers_disconnect_by_data(window, this);
  if (area) g_signal_handlers_disconnect_by_data(area, this);
  gtk_widget_destroy(window);
}

void CGtkWindowImpl::ForgetNative() {
  KillAllTimers();
  accessible_.reset();
  owner_ = nullptr;
  window_ = nullptr;
  area_ = nullptr;
}

void CGtkWindowImpl::InvalidateRect(const Rect* rect) {
  if (!area_) return;
  GdkWindow* gdk = gtk_widget_get_window(area_);
  if (!rect) {
    gtk_widget_queue_draw(area_);
  } else if (gdk) {
    const GdkRectangle r{rect->x, rect->y, rect->width, rect->height};
    gdk_window_invalidate_rect(gdk, &r, FALSE);
  }
  // Repaint before returning: painting is synchronous in this toolkit.
  if (gdk) gdk_window_process_updates(gdk, TRUE);
  // Every visible change repaints: assistive technology hears of it here.
  if (accessible_) accessible_->Refresh();
}

void CGtkWindowImpl::Announce(const std::string& text) {
  if (accessible_) accessible_->Announce(text);
}

void CGtkWindowImpl::SetTitle(const std::string& title) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

void CGtkWindowImpl::SetResizable(bool resizable) {
  if (window_) gtk_window_set_resizable(GTK_WINDOW(window_), resizable);
}

void CGtkWindowImpl::SetMinSize(Size size) {
  if (!window_) return;
  const Size fitted = FitWorkArea(size);
  gtk_widget_set_size_request(window_, fitted.width, fitted.height);
}

void CGtkWindowImpl::SetMaxSize(Size size) {
  if (!window_) return;
  GdkGeometry hints{};
  hints.max_width = size.width;
  hints.max_height = size.height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MAX_SIZE);
}

void CGtkWindowImpl::Center() {
  if (window_) gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
}

bool CGtkWindowImpl::SetTimer(uint32_t id, uint32_t milliseconds) {
  if (!window_ || id == 0 || milliseconds == 0) return false;
  KillTimer(id);
  auto record = std::make_unique<TimerRecord>(TimerRecord{this, id});
  const guint source = g_timeout_add(milliseconds, TimerCallback, record.get());
  if (source == 0) return false;
  timerSources_[id] = source;
  timerRecords_[id] = std::move(record);
  return true;
}

void CGtkWindowImpl::KillTimer(uint32_t id) {
  if (auto it = timerSources_.find(id); it != timerSources_.end()) {
    g_source_remove(it->second);
    timerSources_.erase(it);
  }
  timerRecords_.erase(id);
}

namespace {

// `shape` over the window, or the parent's (normal) pointer when `on` is false.
void SetWindowCursor(GtkWidget* window, bool on, GdkCursorType shape) {
  GdkWindow* gdk = window ? gtk_widget_get_window(window) : nullptr;
  if (!gdk) return;
  GdkDisplay* display = gdk_window_get_display(gdk);
  GdkCursor* cursor = on ? gdk_cursor_new_for_display(display, shape) : nullptr;
  gdk_window_set_cursor(gdk, cursor);
  if (cursor) g_object_unref(cursor);
  gdk_display_flush(display);
}

}  // namespace

void CGtkWindowImpl::SetBusyCursor(bool busy) { SetWindowCursor(window_, busy, GDK_WATCH); }

void CGtkWindowImpl::SetCrosshairCursor(bool on) { SetWindowCursor(window_, on, GDK_CROSSHAIR); }

void CGtkWindowImpl::KillAllTimers() {
  while (!timerSources_.empty()) KillTimer(timerSources_.begin()->first);
  timerRecords_.clear();
}

}  // namespace Lx
