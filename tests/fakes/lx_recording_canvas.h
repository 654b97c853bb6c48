// SPDX-License-Identifier: GPL-3.0-or-later
// A canvas that records every drawing call and measures text with fixed
// metrics, for testing Paint without a display.
//
// Metrics: a text of n characters (UTF-8 code points) at font size s
// measures n * max(1, s / 2) wide and s high; an empty text measures 0 x 0.
//
// Use:
//   Lx::RecordingCanvas canvas({800, 600});
//   window.PaintWindow(canvas);           // or control->Paint(canvas)
//   auto texts = canvas.OfKind(Lx::OpKind::DrawText);
//   EXPECT_EQ(texts[0].text, "Aceptar");
//   EXPECT_THAT(canvas.Lines(), Contains("FillRect 0,0,10,10 #ff0000ff"));
// Every op carries the clip in force when it was recorded (`clip`, or
// `clipped` false when no clip was set), so clipping is checkable too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lx/canvas.h"

namespace Lx {

enum class OpKind {
  FillRect,
  DrawRect,
  FillRoundRect,
  DrawRoundRect,
  FillEllipse,
  DrawEllipse,
  DrawLine,
  DrawText,
  Save,
  Restore,
  Translate,
  Scale,
  ClipRect,
  ClearRect,
  DrawImageRGBA,
  DrawImageFile,
  FillGradientRect,
};

struct CanvasOp {
  OpKind kind = OpKind::FillRect;
  Rect rect;         // rects, ellipses, clips, image destinations, gradients
  Point from, to;    // lines; text uses `from` as its top-left
  Color color;       // fill, stroke or text colour; gradient start
  Color color2;      // gradient end
  float radius = 0;  // round rects
  float lineWidth = 0;
  float fx = 0, fy = 0;  // translate, scale; gradient angle in fx
  std::string text;      // text, or image file path
  std::string family;
  int32_t size = 0;
  bool bold = false;
  bool italic = false;
  int32_t imageWidth = 0, imageHeight = 0;
  bool clipped = false;  // a clip was in force
  Rect clip;             // the intersected clip in force (untransformed)
  std::string line;      // the op as one log line
};

class RecordingCanvas : public CCanvas {
 public:
  explicit RecordingCanvas(Size size = {800, 600}) : size_(size) {}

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
  double DeviceScale() const override { return deviceScale; }

  // The fixed metrics, usable by tests to compute expected positions.
  static Size TextSize(const std::string& text, int32_t size);

  const std::vector<CanvasOp>& Ops() const { return ops_; }
  std::vector<CanvasOp> OfKind(OpKind kind) const;
  // Texts of every DrawText, in order.
  std::vector<std::string> Texts() const;
  std::vector<std::string> Lines() const;
  std::string Log() const;  // Lines() joined with "\n"
  void Clear() { ops_.clear(); }
  int32_t SaveDepth() const { return static_cast<int32_t>(stack_.size()); }
  Size GetSize() const { return size_; }

  // What DrawImageRGBA/DrawImageFile answer (a canvas that cannot draw
  // rasters answers false).
  bool imagesSupported = true;
  // What DeviceScale answers.
  double deviceScale = 1.0;

 private:
  CanvasOp& Record(OpKind kind, std::string line);

  struct ClipState {
    bool clipped;
    Rect clip;
  };
  Size size_;
  std::vector<CanvasOp> ops_;
  std::vector<ClipState> stack_;
  ClipState current_{false, {}};
};

// "#rrggbbaa", as colours appear in the log lines.
std::string ColorHex(Color c);

}  // namespace Lx
