/*
 * Decodes an image file into tightly packed 8-bit RGBA pixels. LoadImageFileRgba has gdk-pixbuf
 * read the file, checks the layout of the result and only then calls CopyPixels, which relies on
 * that check. The pixels are copied out before the pixbuf is released, so the caller's image does
 * not depend on it.
 */
#include "pdf/view/image_file.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>

namespace {

// Alpha of every pixel of an image without an alpha channel.
constexpr uint8_t kOpaque = 255;

void CopyPixels(const GdkPixbuf* pixbuf, Lx::Pdf::PageImage& image) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guint8* source = gdk_pixbuf_read_pixels(pixbuf);
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  uint8_t* target = image.pixels.data();
  for (int row = 0; row < height; ++row) {
    // Pixbuf rows may end in padding, so each row is located by the stride; running on from the
    // previous row would skew the picture.
    const guint8* pixel = source + static_cast<ptrdiff_t>(row) * stride;
    for (int column = 0; column < width; ++column, pixel += channels, target += 4) {
      target[0] = pixel[0];
      target[1] = pixel[1];
      target[2] = pixel[2];
      target[3] = channels > 3 ? pixel[3] : kOpaque;
    }
  }
}

}  // namespace

bool LoadImageFileRgba(const std::string& path, Lx::Pdf::PageImage& image, std::string& loaderError) {
  // Cleared before decoding, so a reused image holds no old pixels when loading fails.
  image = {};
  loaderError.clear();
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (pixbuf == nullptr) {
    if (error != nullptr && error->message != nullptr) loaderError = error->message;
    if (error != nullptr) g_error_free(error);
    return false;
  }
  // Only 8-bit RGB(A) layouts are understood; anything else is refused.
  const bool usable = gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
                      gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && gdk_pixbuf_get_n_channels(pixbuf) >= 3 &&
                      gdk_pixbuf_get_width(pixbuf) > 0 && gdk_pixbuf_get_height(pixbuf) > 0;
  // A file that decodes into another layout returns false with loaderError still empty.
  if (usable) CopyPixels(pixbuf, image);
  g_object_unref(pixbuf);
  return usable;
}
