// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding an image file (JPEG, PNG) into straight-alpha RGBA pixels.
// Declared here without platform types; the current platform (lx/platform.h)
// decodes: gdk-pixbuf in lx/gtk, a script in the test fakes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lx {

struct ImageRGBA {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes, rows packed
};

// False when the file cannot be read; `loaderError` then holds the
// decoder's own message, or stays empty when it gave none. Images without
// an alpha channel get alpha 255. Fails without a platform decoder.
bool LoadImageFile(const std::string& path, ImageRGBA& image, std::string& loaderError);

}  // namespace Lx
