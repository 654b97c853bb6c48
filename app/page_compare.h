// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a page looks different in two revisions: both renderings, at the
// same width, are compared in small blocks, and neighbouring blocks that
// differ are merged into rectangles, which are then outlined on the current
// rendering.
#include <cstdint>
#include <vector>

#include "pdf/view/document.h"

struct PixelRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Rectangles of `after` (RGBA) whose pixels differ from `before`'s; the part
// of the taller image that the other lacks differs too.
std::vector<PixelRect> DifferingRegions(const Lx::Pdf::PageImage& before, const Lx::Pdf::PageImage& after);

// Draws a frame of `thickness` pixels around each rectangle, in red.
void OutlineRegions(Lx::Pdf::PageImage& image, const std::vector<PixelRect>& regions, int32_t thickness = 3);
