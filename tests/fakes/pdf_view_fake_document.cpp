// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/pdf_view_fake_document.h"

#include <cmath>

namespace Lx::Pdf {

// Answers a render from scripted outcomes: the call is logged first, even if it fails, then the
// page range, scripted failures and empty pages are checked in that order before a grey image is
// made.
bool FakeDocument::RenderPage(int32_t page, int32_t width, PageImage& image, std::string& error) {
  renders.emplace_back(page, width);
  image = {};
  if (page < 0 || page >= pageCount_) {
    error = "Página fuera de rango (" + std::to_string(page + 1) + ").";
    return false;
  }
  if (auto failure = failures_.find(page); failure != failures_.end()) {
    error = failure->second;
    return false;
  }
  if (empty_.count(page) != 0) return true;
  image.width = width;
  image.height = static_cast<int32_t>(std::lround(width * heightPerWidth_));
  const auto grey = static_cast<uint8_t>(page % 256);
  image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, grey);
  // Every fourth byte is alpha, kept opaque whatever the grey.
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return true;
}

}  // namespace Lx::Pdf
