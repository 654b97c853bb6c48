// SPDX-License-Identifier: GPL-3.0-or-later
// GDK input to toolkit events, as pure functions of GDK's event structs,
// so they can be tested on hand-made events without a display. This is
// the one place where native key codes, buttons and modifiers become Lx's.
#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string>
#include <vector>

#include "lx/event.h"

namespace Lx {

Key TranslateKey(guint keyval);
uint32_t TranslateModifiers(guint state);
MouseButton TranslateButton(guint button);

Event TranslateMotion(const GdkEventMotion& e);
// Normal crossings only; grab and ungrab crossings give nothing.
std::optional<Event> TranslateLeave(const GdkEventCrossing& e);
// Single press: ButtonDown; double and triple press: DoubleClick.
Event TranslatePress(const GdkEventButton& e);
Event TranslateRelease(const GdkEventButton& e);
// Up +1, down -1, smooth: the negated vertical delta truncated; nothing for
// left, right and smooth deltas that truncate to 0.
std::optional<Event> TranslateScroll(const GdkEventScroll& e);

struct KeyPress {
  Event down;
  std::optional<Event> character;  // printable code points 32..65535 except 127
};
KeyPress TranslateKeyPress(const GdkEventKey& e);
Event TranslateKeyRelease(const GdkEventKey& e);

// The local paths of a drop's text/uri-list selection data (as
// gtk_selection_data_get_data and _get_length give it); nothing for no data.
std::vector<std::string> TranslateDroppedUris(const guchar* data, gint length);

}  // namespace Lx
