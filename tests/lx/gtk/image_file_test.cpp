// SPDX-License-Identifier: GPL-3.0-or-later
// Image files decoded by gdk-pixbuf into packed straight-alpha RGBA.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lx/gtk/platform.h"

namespace Lx {
namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

// A 3 x 2 PNG (odd width, so gdk-pixbuf pads its three-channel rows) with a
// different colour in every pixel; `format` RGB24 gives three channels,
// ARGB32 four (and pixel 4 half transparent).
std::string WritePng(cairo_format_t format, const char* name) {
  const std::string path = std::string(SELLORA_BINARY_DIR) + "/" + name;
  cairo_surface_t* img = cairo_image_surface_create(format, 3, 2);
  cairo_t* c = cairo_create(img);
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  for (int i = 0; i < 6; ++i) {
    cairo_set_source_rgba(c, (i * 40) / 255.0, (255 - i * 40) / 255.0, (i % 2 ? 255 : 0) / 255.0,
                          i == 4 && format == CAIRO_FORMAT_ARGB32 ? 0.5 : 1.0);
    cairo_rectangle(c, i % 3, i / 3, 1, 1);
    cairo_fill(c);
  }
  cairo_destroy(c);
  EXPECT_EQ(cairo_surface_write_to_png(img, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(img);
  return path;
}

void ExpectPixels(const ImageRGBA& image, bool halfTransparentPixel) {
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  ASSERT_EQ(image.pixels.size(), 3u * 2u * 4u) << "rows packed, no padding";
  for (int i = 0; i < 6; ++i) {
    const uint8_t* p = image.pixels.data() + i * 4;
    const uint8_t alpha = halfTransparentPixel && i == 4 ? 128 : 255;
    EXPECT_EQ(p[3], alpha) << "pixel " << i;
    if (alpha != 255) continue;  // colour of a translucent pixel is rounded by the PNG round trip
    EXPECT_EQ(p[0], i * 40) << "pixel " << i;
    EXPECT_EQ(p[1], 255 - i * 40) << "pixel " << i;
    EXPECT_EQ(p[2], i % 2 ? 255 : 0) << "pixel " << i;
  }
}

TEST(ImageFileTest, OpaqueAndAlphaFilesBecomePackedRgba) {
  std::string error;
  ImageRGBA image;
  const std::string opaque = WritePng(CAIRO_FORMAT_RGB24, "lx_image_file_rgb.png");
  ASSERT_TRUE(Gtk::LoadImageFile(opaque, image, error)) << error;
  ExpectPixels(image, false);
  const std::string alpha = WritePng(CAIRO_FORMAT_ARGB32, "lx_image_file_rgba.png");
  ASSERT_TRUE(Gtk::LoadImageFile(alpha, image, error)) << error;
  ExpectPixels(image, true);
  std::remove(opaque.c_str());
  std::remove(alpha.c_str());
  EXPECT_FALSE(Gtk::LoadImageFile(opaque, image, error));
  EXPECT_FALSE(error.empty()) << "the decoder's message";
  EXPECT_TRUE(image.pixels.empty());
}

}  // namespace
}  // namespace Lx
