// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/contrast.h"

#include <algorithm>
#include <cmath>

namespace Lx {
namespace {

// Linearises sRGB channels and weighs them into a luminance; alpha plays no part in it or in the
// ratio.
double Linear(uint8_t channel) {
  const double v = channel / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(Color c) {
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

double ContrastRatio(Color a, Color b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  // Equal colours give 1, black and white 1.05 / 0.05 = 21, in either order.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace Lx
