// SPDX-License-Identifier: GPL-3.0-or-later
// Contrast of two colours as WCAG 2.1 defines it: relative luminance of
// sRGB, ratio (lighter + 0.05) / (darker + 0.05), from 1 to 21. Text needs
// 4.5:1 against its fill, large or bold-large text 3:1.
#pragma once

#include "lx/geometry.h"

namespace Lx {

double RelativeLuminance(Color c);
double ContrastRatio(Color a, Color b);

inline constexpr double kTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;

}  // namespace Lx
