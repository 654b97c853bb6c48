// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's colours: the main window starts with them and copies
// them into each signing dialog.
#include <array>
#include <cstddef>

#include "lx/geometry.h"

inline constexpr size_t kPaletteSize = 19;
using Palette = std::array<Lx::Color, kPaletteSize>;

// What each palette entry is used for (entries 5, 6 and 10 are read nowhere).
// Every text colour reaches at least 4.5:1 against the fills it is drawn on
// (3:1 for large bold text); kPaletteTextPairs lists them and a test checks.
enum PaletteEntry : size_t {
  kPalWindowBackground = 0,  // window background, also of both dialogs
  kPalHeaderBand = 1,
  kPalProductName = 2,  // product name in the header; heading of the PIN dialog
  kPalHeaderLine = 3,
  kPalToolbarBand = 4,
  kPalDialogLabel = 7,      // emphasised dialog labels
  kPalDialogSecondary = 8,  // instructions, dialog status line, hints
  kPalSubtitle = 9,
  kPalErrorOnLight = 11,  // error texts on the window background (the PIN dialog's refusal)
  kPalErrorText = 12,     // status line errors, on the dark status band
  kPalButtonFace = 13,
  kPalButtonText = 14,
  kPalButtonHover = 15,
  kPalCancelFace = 16,  // the dialogs' "Cancelar" buttons
  kPalStatusBand = 17,
  kPalCreditText = 18,
};

// The palette the main window starts with.
const Palette& DefaultPalette();

// A text colour and the fill it is drawn on; `largeBold` for bold text of
// 14 points (19 pixels) or more, which needs 3:1 rather than 4.5:1.
struct PaletteTextPair {
  PaletteEntry text;
  PaletteEntry background;
  bool largeBold;
};
inline constexpr PaletteTextPair kPaletteTextPairs[] = {
    {kPalProductName, kPalHeaderBand, true},         {kPalSubtitle, kPalHeaderBand, false},
    {kPalButtonText, kPalButtonFace, false},         {kPalButtonText, kPalButtonHover, false},
    {kPalButtonText, kPalCancelFace, false},         {kPalButtonText, kPalStatusBand, false},
    {kPalErrorText, kPalStatusBand, false},          {kPalCreditText, kPalStatusBand, false},
    {kPalDialogLabel, kPalWindowBackground, false},  {kPalDialogSecondary, kPalWindowBackground, false},
    {kPalErrorOnLight, kPalWindowBackground, false}, {kPalProductName, kPalWindowBackground, false},
};
