// SPDX-License-Identifier: GPL-3.0-or-later
// Every text colour of the window against the fills it is drawn on reaches
// WCAG 2.1 AA: 4.5:1, 3:1 for large bold text.
#include "app/palette.h"

#include <gtest/gtest.h>

#include "app/signature_bar.h"
#include "lx/contrast.h"
#include "lx/list_view.h"

namespace {

TEST(Palette, EveryTextPairReadsAtWcagAa) {
  const Palette& p = DefaultPalette();
  for (const PaletteTextPair& pair : kPaletteTextPairs) {
    const double need = pair.largeBold ? Lx::kLargeTextContrast : Lx::kTextContrast;
    EXPECT_GE(Lx::ContrastRatio(p[pair.text], p[pair.background]), need)
        << "entry " << pair.text << " on entry " << pair.background;
  }
}

TEST(Palette, SignatureBarsCarryWhiteTextAtWcagAa) {
  for (BarLevel level : {BarLevel::Good, BarLevel::Warning, BarLevel::Changed, BarLevel::Bad}) {
    EXPECT_GE(Lx::ContrastRatio({255, 255, 255, 255}, SignatureBarColor(level)), Lx::kTextContrast)
        << static_cast<int>(level);
  }
}

TEST(Palette, CertificateCardsReadAtWcagAa) {
  const Lx::CardColors c;
  for (Lx::Color fill : {c.fill, c.selectedFill}) {
    for (Lx::Color text : {c.title, c.label, c.value})
      EXPECT_GE(Lx::ContrastRatio(text, fill), Lx::kTextContrast);
  }
}

// The measure itself, against the figures WCAG's own examples give.
TEST(Contrast, KnownRatios) {
  EXPECT_NEAR(Lx::ContrastRatio({0, 0, 0, 255}, {255, 255, 255, 255}), 21.0, 1e-9);
  EXPECT_NEAR(Lx::ContrastRatio({119, 119, 119, 255}, {255, 255, 255, 255}), 4.48, 0.01);
  EXPECT_NEAR(Lx::ContrastRatio({198, 52, 52, 255}, {36, 48, 70, 255}), 2.5, 0.1);  // the old status error
  EXPECT_DOUBLE_EQ(Lx::ContrastRatio({10, 20, 30, 255}, {10, 20, 30, 255}), 1.0);
}

}  // namespace
