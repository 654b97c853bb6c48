// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/gtk/gtk_translate.h"

#include <cmath>

#include "lx/uri_list.h"

namespace Lx {
namespace {

// Code points a key press may insert as text: from space up, except DEL,
// within the 16 bits of Event::key.
constexpr guint32 kFirstPrintable = 32;
constexpr guint32 kDel = 127;
constexpr guint32 kLastCarried = 0xFFFF;

// The common part of the pointer events; button and wheel keep their defaults until the caller
// sets them.
Event Mouse(EventType type, double x, double y, guint state) {
  Event e;
  e.type = type;
  // Truncation towards zero.
  e.x = static_cast<int32_t>(x);
  e.y = static_cast<int32_t>(y);
  e.modifiers = TranslateModifiers(state);
  return e;
}

Event KeyOf(EventType type, const GdkEventKey& k) {
  Event e;
  e.type = type;
  // A key without a mapping still gives an event, with Key::None.
  e.key = static_cast<uint16_t>(TranslateKey(k.keyval));
  e.modifiers = TranslateModifiers(k.state);
  return e;
}

}  // namespace

Key TranslateKey(guint keyval) {
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) {
    // Relies on Key::F1 to Key::F12 being consecutive, as GDK's values are: F5 becomes Key::F1 +
    // 4.
    return static_cast<Key>(static_cast<uint16_t>(Key::F1) + (keyval - GDK_KEY_F1));
  }
  switch (keyval) {
    case GDK_KEY_Tab:
    // GDK usually reports Shift+Tab under this value; the Shift itself shows in the modifiers.
    case GDK_KEY_ISO_Left_Tab: return Key::Tab;
    case GDK_KEY_BackSpace: return Key::Backspace;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return Key::Enter;
    case GDK_KEY_Escape: return Key::Escape;
    case GDK_KEY_Delete: return Key::Delete;
    case GDK_KEY_Up: return Key::Up;
    case GDK_KEY_Down: return Key::Down;
    case GDK_KEY_Left: return Key::Left;
    case GDK_KEY_Right: return Key::Right;
    case GDK_KEY_Home: return Key::Home;
    case GDK_KEY_End: return Key::End;
    case GDK_KEY_Page_Up: return Key::PageUp;
    case GDK_KEY_Page_Down: return Key::PageDown;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return Key::Shift;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return Key::Control;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R: return Key::Alt;
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R: return Key::Super;
    // Letters and digits end here too; their text travels in the character event of
    // TranslateKeyPress.
    default: return Key::None;
  }
}

// Other bits, such as locks and held mouse buttons, are dropped. GDK gives the state from just
// before the event, so pressing Shift alone arrives without Mod::Shift.
uint32_t TranslateModifiers(guint state) {
  uint32_t m = 0;
  if (state & GDK_SHIFT_MASK) m |= Mod::Shift;
  if (state & GDK_CONTROL_MASK) m |= Mod::Control;
  if (state & GDK_MOD1_MASK) m |= Mod::Alt;
  if (state & GDK_SUPER_MASK) m |= Mod::Super;
  return m;
}

MouseButton TranslateButton(guint button) {
  switch (button) {
    case 3: return MouseButton::Right;
    case 2: return MouseButton::Middle;
    default: return MouseButton::Left;
  }
}

Event TranslateMotion(const GdkEventMotion& e) { return Mouse(EventType::MouseMove, e.x, e.y, e.state); }

std::optional<Event> TranslateLeave(const GdkEventCrossing& e) {
  if (e.mode != GDK_CROSSING_NORMAL) return std::nullopt;
  Event out;
  out.type = EventType::MouseMove;
  // Leaving is told as a move to a position outside, so receivers need no event type for it.
  out.x = out.y = kOutsidePointer;
  return out;
}

Event TranslatePress(const GdkEventButton& e) {
  // GDK sends these in addition to the plain presses, so the second click of a pair gives a
  // ButtonDown and then a DoubleClick.
  const bool multi = e.type == GDK_2BUTTON_PRESS || e.type == GDK_3BUTTON_PRESS;
  Event out = Mouse(multi ? EventType::DoubleClick : EventType::ButtonDown, e.x, e.y, e.state);
  out.button = TranslateButton(e.button);
  return out;
}

Event TranslateRelease(const GdkEventButton& e) {
  Event out = Mouse(EventType::ButtonUp, e.x, e.y, e.state);
  out.button = TranslateButton(e.button);
  return out;
}

std::optional<Event> TranslateScroll(const GdkEventScroll& e) {
  int32_t wheel = 0;
  switch (e.direction) {
    case GDK_SCROLL_UP: wheel = 1; break;
    case GDK_SCROLL_DOWN: wheel = -1; break;
    case GDK_SCROLL_SMOOTH:
      // Casting NaN or a value beyond int32_t would be undefined, so such deltas are dropped
      // first.
      if (!std::isfinite(e.delta_y) || std::fabs(e.delta_y) > 1e6) return std::nullopt;
      // A delta of 1.5 gives -1 and one of 0.4 gives 0, which yields no event below; no remainder
      // is carried to the next call.
      wheel = static_cast<int32_t>(-e.delta_y);
      break;
    default: return std::nullopt;
  }
  if (wheel == 0) return std::nullopt;
  Event out = Mouse(EventType::Wheel, e.x, e.y, e.state);
  out.wheel = wheel;
  return out;
}

KeyPress TranslateKeyPress(const GdkEventKey& e) {
  KeyPress out{KeyOf(EventType::KeyDown, e), std::nullopt};
  const guint32 cp = gdk_keyval_to_unicode(e.keyval);
  // A key without a character gives code point 0 and fails the lower bound. The upper bound keeps
  // the cast below from cutting a larger code point, such as 0x1F600, down to a different
  // character.
  if (cp >= kFirstPrintable && cp <= kLastCarried && cp != kDel) {
    Event ch;
    ch.type = EventType::Char;
    ch.key = static_cast<uint16_t>(cp);
    // Modifiers travel along: the edit reads Control+A from the character.
    ch.modifiers = out.down.modifiers;
    out.character = ch;
  }
  return out;
}

Event TranslateKeyRelease(const GdkEventKey& e) { return KeyOf(EventType::KeyUp, e); }

std::vector<std::string> TranslateDroppedUris(const guchar* data, gint length) {
  // The length is checked while signed: a negative one cast to size_t would ask for an enormous
  // string.
  if (data == nullptr || length <= 0) return {};
  // The bytes are copied by length, so they need no terminating zero.
  return FilePathsFromUriList(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)));
}

}  // namespace Lx
