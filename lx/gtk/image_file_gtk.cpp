// SPDX-License-Identifier: GPL-3.0-or-later
// Image files decoded with gdk-pixbuf into straight-alpha RGBA.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "lx/gtk/platform.h"
#include "lx/image_file.h"

namespace Lx {

// Decodes an image through gdk-pixbuf and copies it row by row into the packed RGBA buffer of the
// caller's image. Both outputs are cleared on entry, so a failed call leaves an empty image and no
// message from an earlier one. Once a pixbuf exists, both ways out release it.
bool Gtk::LoadImageFile(const std::string& path, ImageRGBA& image, std::string& loaderError) {
  image = {};
  loaderError.clear();
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (error) {
    if (error->message) loaderError = error->message;
    g_error_free(error);
  }
  if (!pixbuf) return false;
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  if (w < 1 || h < 1 || channels < 3 || !data) {
    g_object_unref(pixbuf);
    return false;
  }
  image.width = w;
  image.height = h;
  image.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    // Pixbuf rows can carry padding, so the source steps by `stride` and the output by `rowBytes`:
    // 5 pixels of three channels take 15 bytes, and a stride of 16 puts row 2 at byte 32.
    const guchar* p = data + static_cast<size_t>(y) * static_cast<size_t>(stride);
    uint8_t* out = image.pixels.data() + static_cast<size_t>(y) * rowBytes;
    if (channels == 4) {  // already straight-alpha RGBA
      std::memcpy(out, p, rowBytes);
      continue;
    }
    // Three channels (pdftoppm's JPEGs): no alpha, so opaque.
    for (int x = 0; x < w; ++x, p += channels, out += 4) {
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      out[3] = 255;
    }
  }
  g_object_unref(pixbuf);
  return true;
}

}  // namespace Lx
