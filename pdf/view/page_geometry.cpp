// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/view/page_geometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Lx::PageGeometry {
namespace {

// Pure arithmetic that places a page view's areas, scroll bars and zoomed pages, and converts
// between screen pixels and PDF points; no state is kept between calls. PageArea comes first:
// Track and HorizontalTrack attach their strips to the rectangle it returns, and the thumb
// functions then work inside those strips. ScaledHeight feeds MaxScroll, and both results feed
// Thumb. Degenerate sizes yield an empty rectangle or a small fallback, so divisors are checked
// before use.
constexpr int32_t kMinRenderWidth = 64;
constexpr int32_t kMaxRenderWidth = 6000;
// Both width limits are multiples of this step (4 and 375 times 16), so rounding in RenderWidth
// cannot leave the range.
constexpr int32_t kRenderWidthStep = 16;
constexpr int32_t kMinThumbHeight = 24;
constexpr int32_t kThumbInset = 1;
constexpr int32_t kThumbWidth = 10;
// A "notch" of a high-resolution wheel, as X11/Windows report it.
constexpr int32_t kWheelNotch = 120;
constexpr int32_t kWheelRawThreshold = 100;
constexpr int32_t kMaxWheelSteps = 3;
constexpr int32_t kWheelStepPixels = 40;

}  // namespace

Rect PageArea(const Rect& control, int32_t margin) {
  return {control.x + margin, control.y + margin, std::max(1, control.width - 2 * margin - kScrollBarWidth),
          std::max(1, control.height - 2 * margin)};
}

Rect Track(const Rect& pageArea) {
  return {pageArea.x + pageArea.width, pageArea.y, kScrollBarWidth, pageArea.height};
}

// Rounds to the nearest multiple of 16, halves upwards, so small resizes often keep the same
// width: 999 gives 992, 1000 gives 1008.
int32_t RenderWidth(int32_t areaWidth) {
  if (areaWidth > kMaxRenderWidth - 1) return kMaxRenderWidth;
  if (areaWidth < kMinRenderWidth + 1) return kMinRenderWidth;
  return (areaWidth + kRenderWidthStep / 2) / kRenderWidthStep * kRenderWidthStep;
}

int32_t ScaledHeight(int32_t imageWidth, int32_t imageHeight, int32_t areaWidth) {
  if (imageWidth <= 0 || imageHeight <= 0) return 0;
  // Doubling both sides lets integer division round to nearest; 64 bits hold the product of two
  // 32-bit sizes. A 1000x1414 image at width 333 gives 942724 / 2000 = 471.
  const int64_t twice = 2 * int64_t{imageHeight} * areaWidth;
  const int64_t rounded = (twice + imageWidth) / (2 * int64_t{imageWidth});
  return static_cast<int32_t>(std::clamp<int64_t>(rounded, 1, INT32_MAX));
}

int32_t MaxScroll(int32_t scaledHeight, int32_t areaHeight) { return std::max(0, scaledHeight - areaHeight); }

// Empty when nothing scrolls. A 600-pixel track over 2400 pixels of content gets a 150-pixel
// thumb; at offset 900 of 1800 it starts 225 below the track's top. The offset must already lie in
// 0..maxScroll, as it is not clamped here.
Rect Thumb(const Rect& track, int32_t scaledHeight, int32_t scrollOffset, int32_t maxScroll) {
  const int32_t t = track.height;
  if (maxScroll < 1 || scaledHeight < 1 || t < 1) return {};
  const int64_t proportional = int64_t{t} * t / scaledHeight;
  const int32_t height =
      std::max<int32_t>(kMinThumbHeight, static_cast<int32_t>(std::min<int64_t>(t, proportional)));
  const int64_t top = track.y + int64_t{t - height} * scrollOffset / maxScroll;
  return {track.x + kThumbInset, static_cast<int32_t>(top), kThumbWidth, height};
}

// Small values count as whole steps, larger ones as raw notch units: 240 becomes 2 steps and
// returns -80. A positive wheel value lowers the scroll offset.
int32_t WheelScrollDelta(int32_t wheel) {
  int32_t steps = (wheel > kWheelRawThreshold || wheel < -kWheelRawThreshold) ? wheel / kWheelNotch : wheel;
  // A raw value short of one notch, such as 110, divides to 0 but still moves one step.
  if (steps == 0) steps = wheel > 0 ? 1 : wheel < 0 ? -1 : 0;
  steps = std::clamp(steps, -kMaxWheelSteps, kMaxWheelSteps);
  return -kWheelStepPixels * steps;
}

Rect HorizontalTrack(const Rect& pageArea) {
  return {pageArea.x, pageArea.y + pageArea.height, pageArea.width, kScrollBarWidth};
}

Rect HorizontalThumb(const Rect& track, int32_t contentWidth, int32_t scrollOffset, int32_t maxScroll) {
  // The vertical rule with the axes swapped.
  const Rect turned{track.y, track.x, track.height, track.width};
  const Rect t = Thumb(turned, contentWidth, scrollOffset, maxScroll);
  // A real thumb has a fixed nonzero thickness, so zero width can only mean Thumb returned
  // nothing.
  if (t.width == 0) return {};
  return {t.y, t.x, t.height, t.width};
}

// Relies on kZoomSteps being in ascending order; a percentage between two steps moves to the next
// one up.
int32_t ZoomStepAbove(int32_t percent) {
  for (int32_t step : kZoomSteps) {
    if (step > percent) return step;
  }
  return kMaxZoom;
}

int32_t ZoomStepBelow(int32_t percent) {
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
    if (*it < percent) return *it;
  }
  return kMinZoom;
}

namespace {
constexpr double kPixelsPerPoint = 96.0 / 72.0;
constexpr int32_t kMaxPageWidth = 1 << 20;
}  // namespace

int32_t ZoomedWidth(double pointsWide, int32_t percent) {
  const double width = pointsWide * kPixelsPerPoint * percent / 100.0;
  // Written as a negation so that NaN also ends up here.
  if (!(width >= 1)) return 1;
  return static_cast<int32_t>(std::min<double>(kMaxPageWidth, static_cast<double>(std::lround(width))));
}

// Inverse of ZoomedWidth up to rounding: 595 points at 100% are 793 pixels, and 793 gives back
// 100.
int32_t PercentOf(int32_t width, double pointsWide) {
  if (!(pointsWide > 0)) return 100;
  return static_cast<int32_t>(std::lround(width * 100.0 / (pointsWide * kPixelsPerPoint)));
}

int32_t FitPageWidth(int32_t areaWidth, int32_t areaHeight, double pageWidth, double pageHeight) {
  if (!(pageWidth > 0) || !(pageHeight > 0)) return std::max(1, areaWidth);
  // Rounded down so the page's height does not exceed the area. A 600x800 page in an 800x600 area
  // gets width 450.
  const double byHeight = std::floor(areaHeight * pageWidth / pageHeight);
  return std::clamp(static_cast<int32_t>(std::min<double>(areaWidth, byHeight)), 1, std::max(1, areaWidth));
}

// Keeps the content under the anchor in place when the extent changes: scroll 300, anchor 200,
// extent 1000 to 2000 gives 800. The result can be negative or beyond MaxScroll.
int32_t AnchoredScroll(int32_t oldScroll, int32_t anchor, int32_t oldExtent, int32_t newExtent) {
  if (oldExtent < 1) return 0;
  const double point = (double(oldScroll) + anchor) / oldExtent;
  return static_cast<int32_t>(std::lround(point * newExtent - anchor));
}

// The corners may come in any order and are clamped to the page, so a drag wholly outside
// collapses to zero width or height.
PointRect PixelsToPoints(const Rect& page, double pointsWide, double pointsHigh, Point a, Point b) {
  if (page.width < 1 || page.height < 1 || !(pointsWide > 0) || !(pointsHigh > 0)) return {};
  const double kx = pointsWide / page.width, ky = pointsHigh / page.height;
  const int32_t left = std::clamp(std::min(a.x, b.x), page.x, page.x + page.width);
  const int32_t right = std::clamp(std::max(a.x, b.x), page.x, page.x + page.width);
  const int32_t top = std::clamp(std::min(a.y, b.y), page.y, page.y + page.height);
  const int32_t bottom = std::clamp(std::max(a.y, b.y), page.y, page.y + page.height);
  // Rows count down from the top; points count up from the bottom.
  return {(left - page.x) * kx, (page.y + page.height - bottom) * ky, (right - left) * kx,
          (bottom - top) * ky};
}

Rect PointsToPixels(const Rect& page, double pointsWide, double pointsHigh, const PointRect& r) {
  if (!(pointsWide > 0) || !(pointsHigh > 0)) return {};
  const double kx = page.width / pointsWide, ky = page.height / pointsHigh;
  // Edges are rounded rather than sizes, so rectangles sharing an edge in points also share it in
  // pixels. Unlike PixelsToPoints, nothing is clamped to the page.
  const auto x0 = static_cast<int32_t>(std::lround(page.x + r.x * kx));
  const auto x1 = static_cast<int32_t>(std::lround(page.x + (r.x + r.width) * kx));
  const auto y0 = static_cast<int32_t>(std::lround(page.y + page.height - (r.y + r.height) * ky));
  const auto y1 = static_cast<int32_t>(std::lround(page.y + page.height - r.y * ky));
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace Lx::PageGeometry
