// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's own input event. The backend translates native input into
// these records once; nothing in lx/ ever sees a platform event.
#pragma once

#include <cstdint>

namespace Lx {

enum class EventType : uint32_t {
  MouseMove = 1,
  ButtonDown = 2,
  ButtonUp = 3,
  DoubleClick = 4,
  Wheel = 5,
  KeyDown = 6,
  KeyUp = 7,
  Char = 8,
  FocusGained = 9,
  FocusLost = 10,
};

// Key codes carried by key-down and key-up events. Printable keys arrive
// as None followed by a Char event carrying the code point.
enum class Key : uint16_t {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Enter = 13,
  Escape = 27,
  Delete = 127,
  Up = 256,
  Down = 257,
  Left = 258,
  Right = 259,
  Home = 260,
  End = 261,
  PageUp = 262,
  PageDown = 263,
  F1 = 282,  // F1..F12 are 282..293 in order
  F12 = 293,
  Shift = 340,
  Control = 341,
  Alt = 342,
  Super = 343,
};

enum class MouseButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

// Modifier bits of Event::modifiers.
namespace Mod {
constexpr uint32_t Shift = 1;
constexpr uint32_t Control = 2;
constexpr uint32_t Alt = 4;
constexpr uint32_t Super = 8;
}  // namespace Mod

// Leaving the window is delivered as a move to this point, which lies
// outside every control.
constexpr int32_t kOutsidePointer = -9999;

struct Event {
  EventType type = EventType::MouseMove;
  int32_t x = 0;  // mouse events only, window coordinates
  int32_t y = 0;
  MouseButton button = MouseButton::Left;
  uint16_t key = 0;  // Key for key events, code point for Char events
  uint32_t modifiers = 0;
  int32_t wheel = 0;  // +1 one step up (away from the user), -1 down
  bool handled = false;
  // Set by the window on the button-up it hands to the control that took
  // the press (that control's press ends with it).
  bool endsPress = false;

  Key KeyCode() const { return static_cast<Key>(key); }
  bool IsMouse() const { return type >= EventType::MouseMove && type <= EventType::Wheel; }
  bool Has(uint32_t mod) const { return (modifiers & mod) != 0; }
};

}  // namespace Lx
