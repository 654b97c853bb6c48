// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's colours: the main window starts with them and copies
// them into each signing dialog.
#include <array>
#include <cstddef>

#include "lx/geometry.h"

inline constexpr size_t kPaletteSize = 19;
using Palette = std::array<Lx::Color, kPaletteSize>;

// What each palette entry is used for (entries 5, 6, 10 and 11 are read nowhere).
enum PaletteEntry : size_t {
  kPalWindowBackground = 0,  // window background, also of both dialogs
  kPalHeaderBand = 1,
  kPalProductName = 2,  // product name in the header; heading of the PIN dialog
  kPalHeaderLine = 3,
  kPalToolbarBand = 4,
  kPalDialogLabel = 7,      // emphasised dialog labels
  kPalDialogSecondary = 8,  // instructions, dialog status line, hints
  kPalSubtitle = 9,
  kPalErrorText = 12,  // status line errors; the PIN dialog's refusal message
  kPalButtonFace = 13,
  kPalButtonText = 14,
  kPalButtonHover = 15,
  kPalCancelFace = 16,  // the dialogs' "Cancelar" buttons
  kPalStatusBand = 17,
  kPalCreditText = 18,
};

// The palette the main window starts with.
const Palette& DefaultPalette();
