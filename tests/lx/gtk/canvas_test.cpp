// SPDX-License-Identifier: GPL-3.0-or-later
// The cairo canvas drawing on an image surface, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lx/gtk/gtk_canvas.h"

namespace Lx {
namespace {

// Draws through CGtkCanvas into a 100 x 60 in-memory cairo surface and reads the result back as
// raw pixels, so no window is involved. Each fixture test gets a new, fully transparent surface,
// which is why an alpha of 0 means nothing was painted there. Pixel flushes the surface before it
// reads, and AnyInk scans a rectangle through Pixel. The last test uses no surface and checks only
// the text scale arithmetic.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cr = cairo_create(surface);
    canvas = std::make_unique<CGtkCanvas>(cr, Size{kW, kH});
  }
  void TearDown() override {
    // The canvas was given the raw context, so it goes first, while that context still exists.
    canvas.reset();
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Straight-alpha colour of one pixel (opaque pixels only are compared exactly).
  Color Pixel(int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so the offset uses cairo's stride and not width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    uint32_t v;
    // ARGB32 is a native-endian word with alpha in the top byte; copying it whole keeps the shifts
    // below independent of byte order.
    std::memcpy(&v, data + y * stride + x * 4, 4);
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
            static_cast<uint8_t>(v >> 24)};
  }
  // The right and bottom edges are exclusive. There is no bounds check, so the rectangle must lie
  // inside the surface.
  bool AnyInk(Rect r) {
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        if (Pixel(x, y).a != 0) return true;
    return false;
  }

  static constexpr int kW = 100, kH = 60;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::unique_ptr<CGtkCanvas> canvas;
};

TEST_F(CanvasTest, FillRectAndClipping) {
  canvas->Save();
  canvas->ClipRect({0, 0, 50, 60});
  // The fill spans x 10 to 89 but the clip ends at 49, so x 20 is painted and x 60 is not.
  canvas->FillRect({10, 10, 80, 20}, {255, 0, 0, 255});
  canvas->Restore();
  EXPECT_EQ(Pixel(20, 15), (Color{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(60, 15).a, 0) << "outside the clip";
  EXPECT_EQ(Pixel(5, 5).a, 0);
  canvas->FillRect({60, 40, 10, 10}, {0, 0, 255, 255});
  EXPECT_EQ(Pixel(65, 45), (Color{0, 0, 255, 255})) << "Restore lifted the clip";
}

TEST_F(CanvasTest, RestoreWithoutSaveChangesNothing) {
  canvas->ClipRect({0, 0, 10, 10});
  // An unmatched cairo_restore would put the context into an error state; here the depth must stay
  // at 0.
  canvas->Restore();
  EXPECT_EQ(canvas->SaveDepth(), 0);
  canvas->FillRect({0, 0, 100, 60}, {0, 255, 0, 255});
  EXPECT_EQ(Pixel(50, 50).a, 0) << "the clip is still in force";
}

TEST_F(CanvasTest, RoundRectKeepsCornersClearAndStrokeStaysInside) {
  canvas->FillRoundRect({0, 0, 40, 40}, {0, 0, 0, 255}, 100);  // radius capped at 20
  EXPECT_EQ(Pixel(1, 1).a, 0);
  EXPECT_EQ(Pixel(20, 20).a, 255);
  // The outline covers columns 50-51 and 68-69, so 69 is the last painted column and 70 is clear.
  canvas->DrawRect({50, 10, 20, 20}, {255, 255, 255, 255}, 2);
  EXPECT_EQ(Pixel(50, 20), (Color{255, 255, 255, 255}));
  EXPECT_EQ(Pixel(69, 20), (Color{255, 255, 255, 255}));
  EXPECT_EQ(Pixel(70, 20).a, 0);
  EXPECT_EQ(Pixel(60, 20).a, 0) << "only the outline";
}

TEST_F(CanvasTest, ImageRgbaPremultipliesAndScales) {
  const uint8_t px[] = {200, 100, 0, 255, 200, 100, 50, 128};  // 2 x 1, drawn 1:1
  EXPECT_TRUE(canvas->DrawImageRGBA(px, 2, 1, {0, 0, 2, 1}));
  EXPECT_EQ(Pixel(0, 0), (Color{200, 100, 0, 255}));
  cairo_surface_flush(surface);
  uint32_t raw;
  // Byte offset 4 is pixel (1, 0). It is translucent, so its premultiplied word is compared
  // directly: red is (200 * 128 + 127) / 255 = 100.
  std::memcpy(&raw, cairo_image_surface_get_data(surface) + 4, 4);
  EXPECT_EQ(raw, (128u << 24) | (100u << 16) | (50u << 8) | 25u) << "(c * a + 127) / 255";
  const std::vector<uint8_t> red = [] {
    std::vector<uint8_t> v;
    for (int i = 0; i < 16; ++i) v.insert(v.end(), {255, 0, 0, 255});
    return v;
  }();
  EXPECT_TRUE(canvas->DrawImageRGBA(red.data(), 4, 4, {40, 10, 40, 40}));
  EXPECT_EQ(Pixel(60, 30), (Color{255, 0, 0, 255})) << "scaled to the destination";
  EXPECT_EQ(Pixel(90, 30).a, 0);
  // Null pixels, an empty source and an empty destination are each refused with false.
  EXPECT_FALSE(canvas->DrawImageRGBA(nullptr, 2, 1, {0, 0, 20, 10}));
  EXPECT_FALSE(canvas->DrawImageRGBA(px, 0, 1, {0, 0, 20, 10}));
  EXPECT_FALSE(canvas->DrawImageRGBA(px, 2, 1, {0, 0, 0, 10}));
}

TEST_F(CanvasTest, ImageFileLoadsOrRefuses) {
  const std::string path = std::string(SELLORA_BINARY_DIR) + "/lx_canvas_test.png";
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
  cairo_t* c = cairo_create(img);
  cairo_set_source_rgb(c, 0, 1, 0);
  cairo_paint(c);
  cairo_destroy(c);
  ASSERT_EQ(cairo_surface_write_to_png(img, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(img);
  EXPECT_TRUE(canvas->DrawImageFile(path, {0, 0, 40, 40}));
  EXPECT_EQ(Pixel(30, 30), (Color{0, 255, 0, 255}));
  std::remove(path.c_str());
  // The same path loaded a moment ago, so an image remembered by path would fail here.
  EXPECT_FALSE(canvas->DrawImageFile(path, {0, 0, 40, 40}));
  EXPECT_FALSE(canvas->DrawImageFile("", {0, 0, 40, 40}));
}

TEST_F(CanvasTest, GradientAt90RunsTopToBottom) {
  canvas->FillGradientRect({0, 0, 100, 60}, {255, 0, 0, 255}, {0, 0, 255, 255}, 90);
  const Color top = Pixel(50, 0), bottom = Pixel(50, 59);
  // The limits leave room for interpolation, as the first row's centre already lies slightly
  // inside the gradient.
  EXPECT_GT(top.r, 240);
  EXPECT_LT(top.b, 15);
  EXPECT_GT(bottom.b, 240);
  EXPECT_LT(bottom.r, 15);
}

TEST_F(CanvasTest, TextInkStartsAtTheGivenTopAndDefaultFamilyIsSans) {
  EXPECT_EQ(CairoFamily("default"), "Sans");
  EXPECT_EQ(CairoFamily("system"), "Sans");
  EXPECT_EQ(CairoFamily(""), "Sans");
  EXPECT_EQ(CairoFamily("Serif"), "Serif");
  const Size m = canvas->MeasureText("Hola", "default", 20, false, false);
  // Only loose lower bounds, because the installed fonts decide the exact size.
  EXPECT_GT(m.width, 20);
  EXPECT_GT(m.height, 8);
  EXPECT_EQ(canvas->MeasureText("", "default", 20, false, false), (Size{0, 0}));
  canvas->DrawText("Hola", {10, 20}, {0, 0, 0, 255}, "default", 20, true, false);
  EXPECT_FALSE(AnyInk({0, 0, kW, 19})) << "nothing above the given top";
  EXPECT_TRUE(AnyInk({10, 20, m.width + 4, m.height + 2}));
}

}  // namespace
}  // namespace Lx

// The desktop's text scale enlarges the toolkit's text (never shrinks it).
TEST(TextScale, FollowsTheDesktopsXftDpi) {
  // The setting is in 1024ths of a dot per inch, and 96 dpi is scale 1.
  EXPECT_DOUBLE_EQ(Lx::TextScaleForXftDpi(96 * 1024), 1.0);
  EXPECT_DOUBLE_EQ(Lx::TextScaleForXftDpi(144 * 1024), 1.5);
  EXPECT_DOUBLE_EQ(Lx::TextScaleForXftDpi(-1), 1.0);
  EXPECT_DOUBLE_EQ(Lx::TextScaleForXftDpi(72 * 1024), 1.0);
  // 1000 / 96 would be over 10; the scale stops at 3.
  EXPECT_DOUBLE_EQ(Lx::TextScaleForXftDpi(1000 * 1024), 3.0);
}
