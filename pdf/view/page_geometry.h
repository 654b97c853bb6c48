// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page view's geometry as pure functions of its rectangle, the page's
// size, the zoom and the scroll position, so layout rules are testable alone.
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

// Horizontal scroll bar below the page area, as wide as it.
Rect HorizontalTrack(const Rect& pageArea);
// The horizontal thumb; all zero when there is nothing to scroll.
Rect HorizontalThumb(const Rect& track, int32_t contentWidth, int32_t scrollOffset, int32_t maxScroll);

// The zoom steps in percent, smallest first; 100 % shows a page at 96
// pixels per inch (4/3 pixel per point), the usual desktop resolution.
inline constexpr int32_t kZoomSteps[] = {25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400};
inline constexpr int32_t kMinZoom = 25;
inline constexpr int32_t kMaxZoom = 400;
// The next step above / below `percent` (a percent between steps goes to
// the neighbouring step), kept within 25 ... 400.
int32_t ZoomStepAbove(int32_t percent);
int32_t ZoomStepBelow(int32_t percent);
// Width in pixels of a page `pointsWide` wide at `percent`; at least 1.
int32_t ZoomedWidth(double pointsWide, int32_t percent);
// The percent a page `pointsWide` wide shows at when drawn `width` pixels wide.
int32_t PercentOf(int32_t width, double pointsWide);
// Width of the largest page of this aspect that fits whole into the area.
int32_t FitPageWidth(int32_t areaWidth, int32_t areaHeight, double pageWidth, double pageHeight);

// The scroll offset that keeps the document point under `anchor` (a
// position within the visible extent) in place when the content grows from
// `oldExtent` to `newExtent` pixels.
int32_t AnchoredScroll(int32_t oldScroll, int32_t anchor, int32_t oldExtent, int32_t newExtent);

// A rectangle on a page as it is shown (rotation applied), in points from
// the shown page's lower-left corner, x to the right and y up.
struct PointRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PointRect&) const = default;
};

// The rectangle with corners `a` and `b` (window pixels, either order, kept
// to the page) on a page `pointsWide` x `pointsHigh` drawn at `page`.
PointRect PixelsToPoints(const Rect& page, double pointsWide, double pointsHigh, Point a, Point b);
// The other way: where a rectangle of the page lies on the screen.
Rect PointsToPixels(const Rect& page, double pointsWide, double pointsHigh, const PointRect& r);

}  // namespace Lx::PageGeometry
