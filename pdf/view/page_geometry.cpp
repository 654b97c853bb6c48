#include "pdf/view/page_geometry.h"

#include <algorithm>

namespace Lx::PageGeometry {
namespace {

constexpr int32_t kMinRenderWidth = 64;
constexpr int32_t kMaxRenderWidth = 6000;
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

int32_t RenderWidth(int32_t areaWidth) {
  if (areaWidth > kMaxRenderWidth - 1) return kMaxRenderWidth;
  if (areaWidth < kMinRenderWidth + 1) return kMinRenderWidth;
  return (areaWidth + kRenderWidthStep / 2) / kRenderWidthStep * kRenderWidthStep;
}

int32_t ScaledHeight(int32_t imageWidth, int32_t imageHeight, int32_t areaWidth) {
  if (imageWidth <= 0 || imageHeight <= 0) return 0;
  const int64_t twice = 2 * int64_t{imageHeight} * areaWidth;
  const int64_t rounded = (twice + imageWidth) / (2 * int64_t{imageWidth});
  return static_cast<int32_t>(std::clamp<int64_t>(rounded, 1, INT32_MAX));
}

int32_t MaxScroll(int32_t scaledHeight, int32_t areaHeight) { return std::max(0, scaledHeight - areaHeight); }

Rect Thumb(const Rect& track, int32_t scaledHeight, int32_t scrollOffset, int32_t maxScroll) {
  const int32_t t = track.height;
  if (maxScroll < 1 || scaledHeight < 1 || t < 1) return {};
  const int64_t proportional = int64_t{t} * t / scaledHeight;
  const int32_t height = std::max<int32_t>(kMinThumbHeight, static_cast<int32_t>(std::min<int64_t>(t, proportional)));
  const int64_t top = track.y + int64_t{t - height} * scrollOffset / maxScroll;
  return {track.x + kThumbInset, static_cast<int32_t>(top), kThumbWidth, height};
}

int32_t WheelScrollDelta(int32_t wheel) {
  int32_t steps = (wheel > kWheelRawThreshold || wheel < -kWheelRawThreshold) ? wheel / kWheelNotch : wheel;
  if (steps == 0) steps = wheel > 0 ? 1 : wheel < 0 ? -1 : 0;
  steps = std::clamp(steps, -kMaxWheelSteps, kMaxWheelSteps);
  return -kWheelStepPixels * steps;
}

}  // namespace Lx::PageGeometry
