// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing interface the window hands to every control's Paint. The GTK
// backend implements it on cairo; tests use a recording canvas.
#pragma once

#include <cstdint>
#include <string>

#include "lx/geometry.h"

namespace Lx {

class CCanvas {
 public:
  virtual ~CCanvas() = default;

  virtual void FillRect(const Rect& r, Color c) = 0;
  virtual void DrawRect(const Rect& r, Color c, float lineWidth) = 0;
  virtual void FillRoundRect(const Rect& r, Color c, float radius) = 0;
  virtual void DrawRoundRect(const Rect& r, Color c, float radius, float lineWidth) = 0;
  virtual void FillEllipse(const Rect& r, Color c) = 0;
  virtual void DrawEllipse(const Rect& r, Color c, float lineWidth) = 0;
  virtual void DrawLine(Point from, Point to, Color c, float lineWidth) = 0;
  // `topLeft` is the top-left corner of the text's ink box. An empty
  // family, "system" or "default" means the platform's sans-serif face.
  virtual void DrawText(const std::string& text, Point topLeft, Color c, const std::string& family,
                        int32_t size, bool bold, bool italic) = 0;
  virtual Size MeasureText(const std::string& text, const std::string& family, int32_t size, bool bold,
                           bool italic) = 0;
  virtual void Save() = 0;
  // Without a matching Save this does nothing.
  virtual void Restore() = 0;
  virtual void Translate(float dx, float dy) = 0;
  virtual void Scale(float sx, float sy) = 0;
  // Intersects the current clip with `r`.
  virtual void ClipRect(const Rect& r) = 0;
  virtual void ClearRect(const Rect& r) = 0;
  // Straight-alpha RGBA, four bytes per pixel, rows packed. Returns false
  // (drawing nothing) when the canvas cannot draw rasters or the input is bad.
  virtual bool DrawImageRGBA(const uint8_t* pixels, int32_t width, int32_t height, const Rect& dst) {
    (void)pixels, (void)width, (void)height, (void)dst;
    return false;
  }
  virtual bool DrawImageFile(const std::string& path, const Rect& dst) {
    (void)path, (void)dst;
    return false;
  }
  // Device pixels per drawing unit (2 on a HiDPI screen at scale 2), so
  // rasters can be made at the resolution they are shown at.
  virtual double DeviceScale() const { return 1.0; }
  // Linear gradient; angle 90 runs from the top edge (start) to the bottom.
  virtual void FillGradientRect(const Rect& r, Color start, Color end, float angleDegrees) = 0;
};

}  // namespace Lx
