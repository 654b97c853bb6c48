#pragma once
// The page view's geometry as pure functions of its rectangle, the cached
// image's size and the scroll position, so layout rules are testable alone.
#include <cstdint>

#include "lx/geometry.h"

namespace Lx::PageGeometry {

// Width of the scroll bar right of the page area.
inline constexpr int32_t kScrollBarWidth = 12;

// (x + m, y + m, w - 2m - 12, h - 2m), width and height at least 1.
Rect PageArea(const Rect& control, int32_t margin);
// 12 pixels wide, directly right of the page area, as tall as it.
Rect Track(const Rect& pageArea);

// The width pages are rendered at for a page area `areaWidth` wide: the
// nearest multiple of 16 (ties upward), within 64 ... 6000, so that small
// width changes reuse the cached image.
int32_t RenderWidth(int32_t areaWidth);

// Height of an image imageWidth x imageHeight drawn areaWidth wide (rounded
// half away from zero, at least 1); 0 without an image.
int32_t ScaledHeight(int32_t imageWidth, int32_t imageHeight, int32_t areaWidth);

int32_t MaxScroll(int32_t scaledHeight, int32_t areaHeight);

// The scroll-bar thumb; an empty rectangle (all zero) when there is nothing to scroll.
Rect Thumb(const Rect& track, int32_t scaledHeight, int32_t scrollOffset, int32_t maxScroll);

// Pixels to scroll for one wheel event: a value above 100 in size is
// counted in 120ths of a step (high-resolution wheels), at most 3 steps of
// 40 pixels; +1 (away from the user) scrolls up.
int32_t WheelScrollDelta(int32_t wheel);

}  // namespace Lx::PageGeometry
