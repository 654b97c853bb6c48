// SPDX-License-Identifier: GPL-3.0-or-later
// The cairo implementation of Lx::CCanvas, made for one draw signal on the
// context GTK hands over (or on any cairo context, e.g. an image surface in
// tests). Declared without cairo types.
#pragma once

#include <vector>

#include "lx/canvas.h"

struct _cairo;
struct _cairo_surface;

namespace Lx {

// How much larger than its nominal size text is drawn for the desktop's text
// scale: GTK's gtk-xft-dpi (1024 times the dots per inch, 96 being 1:1;
// zero or less: unset), kept between 1 and 3.
double TextScaleForXftDpi(int xftDpi);

class CGtkCanvas : public CCanvas {
 public:
  CGtkCanvas(_cairo* cr, Size size);
  ~CGtkCanvas() override;  // releases open Save entries without restoring
  CGtkCanvas(const CGtkCanvas&) = delete;
  CGtkCanvas& operator=(const CGtkCanvas&) = delete;

  void FillRect(const Rect& r, Color c) override;
  void DrawRect(const Rect& r, Color c, float lineWidth) override;
  void FillRoundRect(const Rect& r, Color c, float radius) override;
  void DrawRoundRect(const Rect& r, Color c, float radius, float lineWidth) override;
  void FillEllipse(const Rect& r, Color c) override;
  void DrawEllipse(const Rect& r, Color c, float lineWidth) override;
  void DrawLine(Point from, Point to, Color c, float lineWidth) override;
  void DrawText(const std::string& text, Point topLeft, Color c, const std::string& family, int32_t size,
                bool bold, bool italic) override;
  Size MeasureText(const std::string& text, const std::string& family, int32_t size, bool bold,
                   bool italic) override;
  void Save() override;
  void Restore() override;
  void Translate(float dx, float dy) override;
  void Scale(float sx, float sy) override;
  void ClipRect(const Rect& r) override;
  void ClearRect(const Rect& r) override;
  bool DrawImageRGBA(const uint8_t* pixels, int32_t width, int32_t height, const Rect& dst) override;
  bool DrawImageFile(const std::string& path, const Rect& dst) override;
  void FillGradientRect(const Rect& r, Color start, Color end, float angle) override;
  double DeviceScale() const override;

  Size GetSize() const { return size_; }
  int SaveDepth() const { return static_cast<int>(saves_.size()); }

 private:
  void SetColor(Color c);
  void SelectFont(const std::string& family, int32_t size, bool bold, bool italic);
  void RoundRectPath(double x, double y, double w, double h, double r);

  _cairo* cr_;
  Size size_;
  double textScale_ = 1.0;  // the desktop's text scale, read when made
  std::vector<_cairo_surface*> saves_;
};

// "Sans" for an empty family, "system" and "default"; else the family.
std::string CairoFamily(const std::string& family);

}  // namespace Lx
