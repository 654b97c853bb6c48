// Decoding an image file (JPEG, PNG) into straight-alpha RGBA pixels.
// Declared here without platform types; implemented in lx/gtk with
// gdk-pixbuf (and scripted by the test fakes).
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
// an alpha channel get alpha 255.
bool LoadImageFile(const std::string& path, ImageRGBA& image, std::string& loaderError);

}  // namespace Lx
