// SPDX-License-Identifier: GPL-3.0-or-later
// The GTK signals of one toolkit window, each turned into a call on the
// owning Lx::CWindow. Handlers look up the owner at every call: the backend
// object cuts that link before the native window goes away.
#include <gtk/gtk.h>

#include "lx/app.h"
#include "lx/gtk/gtk_canvas.h"
#include "lx/gtk/gtk_translate.h"
#include "lx/gtk/gtk_window_impl.h"
#include "lx/window.h"

namespace Lx {
namespace {

CGtkWindowImpl* ImplOf(gpointer data) { return static_cast<CGtkWindowImpl*>(data); }

CWindow* OwnerOf(gpointer data) {
  CGtkWindowImpl* impl = ImplOf(data);
  return impl ? impl->Owner() : nullptr;
}

void Route(gpointer data, Event e) {
  if (CWindow* w = OwnerOf(data)) w->RouteEvent(e);
}

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  CWindow* w = OwnerOf(data);
  if (!w) return FALSE;
  // TRUE stops GTK destroying the window.
  return w->OnClose() ? FALSE : TRUE;
}

void OnDestroySignal(GtkWidget*, gpointer data) {
  CGtkWindowImpl* impl = ImplOf(data);
  if (!impl) return;
  CWindow* w = impl->Owner();
  impl->ForgetNative();
  if (!w) return;
  w->OnDestroy();
  // Closing a window that is not a dialog ends the application.
  LxApp* app = LxApp::Current();
  if (!w->IsDialog() && app && app->Backend()) app->Backend()->Quit(0);
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* e, gpointer data) {
  if (CWindow* w = OwnerOf(data)) w->OnMove({e->x, e->y});
  return FALSE;
}

gboolean OnDraw(GtkWidget* area, cairo_t* cr, gpointer data) {
  CWindow* w = OwnerOf(data);
  if (!w) return FALSE;
  GtkAllocation a;
  gtk_widget_get_allocation(area, &a);
  CGtkCanvas canvas(cr, {a.width, a.height});
  w->PaintWindow(canvas);
  return TRUE;
}

void OnSizeAllocate(GtkWidget*, GdkRectangle* a, gpointer data) {
  CGtkWindowImpl* impl = ImplOf(data);
  CWindow* w = OwnerOf(data);
  if (!w) return;
  const Size size{a->width, a->height};
  if (size == impl->lastSize) return;
  impl->lastSize = size;
  w->SizeChanged(size);
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
  Route(data, TranslateMotion(*e));
  return TRUE;
}

// Nothing to report on entry: the following motion event gives the position.
gboolean OnEnter(GtkWidget*, GdkEventCrossing*, gpointer) { return FALSE; }

gboolean OnLeave(GtkWidget*, GdkEventCrossing* e, gpointer data) {
  if (auto ev = TranslateLeave(*e)) Route(data, *ev);
  return FALSE;
}

gboolean OnButtonPress(GtkWidget* area, GdkEventButton* e, gpointer data) {
  if (!OwnerOf(data)) return TRUE;
  const Event ev = TranslatePress(*e);
  // The grab keeps moves and the release coming while the button is held.
  if (ev.type == EventType::ButtonDown) gtk_grab_add(area);
  Route(data, ev);
  return TRUE;
}

gboolean OnButtonRelease(GtkWidget* area, GdkEventButton* e, gpointer data) {
  if (!OwnerOf(data)) return TRUE;
  gtk_grab_remove(area);
  Route(data, TranslateRelease(*e));
  return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
  if (auto ev = TranslateScroll(*e)) Route(data, *ev);
  return TRUE;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* e, gpointer data) {
  const KeyPress k = TranslateKeyPress(*e);
  Route(data, k.down);
  // The key-down may have closed the window (Escape in a dialog).
  if (k.character) Route(data, *k.character);
  return TRUE;
}

gboolean OnKeyRelease(GtkWidget*, GdkEventKey* e, gpointer data) {
  Route(data, TranslateKeyRelease(*e));
  return TRUE;
}

gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  if (CWindow* w = OwnerOf(data)) w->OnSetFocus();
  return TRUE;
}

gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  if (CWindow* w = OwnerOf(data)) w->OnKillFocus();
  return TRUE;
}

// Files dropped from a file manager arrive as a text/uri-list; GTK finishes
// the drop itself (GTK_DEST_DEFAULT_ALL).
void OnDragDataReceived(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* selection, guint, guint,
                        gpointer data) {
  CWindow* w = OwnerOf(data);
  if (!w || !selection) return;
  const std::vector<std::string> paths =
      TranslateDroppedUris(gtk_selection_data_get_data(selection), gtk_selection_data_get_length(selection));
  if (!paths.empty()) w->OnDropFiles(paths);
}

// The description of the control under the pointer (or, from the keyboard,
// of the focused one) as a tooltip: it says what a button does and its keys.
gboolean OnQueryTooltip(GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip, gpointer data) {
  CWindow* w = OwnerOf(data);
  if (!w) return FALSE;
  std::string text;
  if (keyboard) {
    if (w->Focus()) text = w->DescribeChild(*w->Focus()).description;
  } else {
    text = w->TooltipAt({x, y});
  }
  if (text.empty()) return FALSE;
  gtk_tooltip_set_text(tooltip, text.c_str());
  return TRUE;
}

}  // namespace

void ConnectWindowSignals(CGtkWindowImpl* impl, GtkWidget* window, GtkWidget* area) {
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDeleteEvent), impl);
  g_signal_connect(window, "destroy", G_CALLBACK(OnDestroySignal), impl);
  g_signal_connect(window, "configure-event", G_CALLBACK(OnConfigure), impl);
  g_signal_connect(area, "draw", G_CALLBACK(OnDraw), impl);
  g_signal_connect(area, "size-allocate", G_CALLBACK(OnSizeAllocate), impl);
  g_signal_connect(area, "motion-notify-event", G_CALLBACK(OnMotion), impl);
  g_signal_connect(area, "enter-notify-event", G_CALLBACK(OnEnter), impl);
  g_signal_connect(area, "leave-notify-event", G_CALLBACK(OnLeave), impl);
  g_signal_connect(area, "button-press-event", G_CALLBACK(OnButtonPress), impl);
  g_signal_connect(area, "button-release-event", G_CALLBACK(OnButtonRelease), impl);
  g_signal_connect(area, "scroll-event", G_CALLBACK(OnScroll), impl);
  g_signal_connect(area, "key-press-event", G_CALLBACK(OnKeyPress), impl);
  g_signal_connect(area, "key-release-event", G_CALLBACK(OnKeyRelease), impl);
  g_signal_connect(area, "focus-in-event", G_CALLBACK(OnFocusIn), impl);
  g_signal_connect(area, "focus-out-event", G_CALLBACK(OnFocusOut), impl);
  gtk_widget_set_has_tooltip(area, TRUE);
  g_signal_connect(area, "query-tooltip", G_CALLBACK(OnQueryTooltip), impl);
  static GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_dest_set(area, GTK_DEST_DEFAULT_ALL, &uriList, 1, GDK_ACTION_COPY);
  g_signal_connect(area, "drag-data-received", G_CALLBACK(OnDragDataReceived), impl);
}

int TimerCallback(void* data) {
  auto* record = static_cast<CGtkWindowImpl::TimerRecord*>(data);
  if (!record) return FALSE;
  CGtkWindowImpl* impl = record->impl;
  const uint32_t id = record->id;  // the handler may kill the timer and free the record
  if (impl && impl->Owner()) impl->Owner()->OnTimer(id);
  return TRUE;
}

}  // namespace Lx
