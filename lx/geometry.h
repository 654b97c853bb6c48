// SPDX-License-Identifier: GPL-3.0-or-later
// Plain pixel and colour values shared by every part of the toolkit.
// Coordinates are pixels of a window's drawing area, origin top left.
#pragma once

#include <cstdint>

namespace Lx {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  // Half-open on both axes: x <= px < x + width, y <= py < y + height.
  // Computed in 64 bits so huge rectangles cannot overflow.
  constexpr bool Contains(int32_t px, int32_t py) const {
    return px >= x && py >= y && int64_t{px} < int64_t{x} + width && int64_t{py} < int64_t{y} + height;
  }
  constexpr bool Contains(const Point& p) const { return Contains(p.x, p.y); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Red, green, blue, alpha in that byte order; alpha 0 means "no colour".
struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

// Perceived brightness used to pick a readable text colour on a fill
// (ITU-R BT.601 luma weights).
inline double Luma(const Color& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

}  // namespace Lx
