// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the small dialogs of a signature share (the PIN dialog, the document
// password dialog): texts in a colour of the palette, and the Aceptar /
// Cancelar pair styled alike.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/palette.h"
#include "lx/geometry.h"

namespace Lx {
class CButton;
class CDialog;
class CLabel;
class CWindow;
}  // namespace Lx

// A button style of palette entries: `face` and `border` are entries, `text` a colour.
std::string PaletteButtonStyle(const Palette& palette, size_t face, Lx::Color text, size_t border, bool bold);

// A label of `text` in the palette's `entry` at `size` points.
Lx::CLabel* AddPaletteLabel(Lx::CWindow& window, const Palette& palette, const std::string& text,
                            const Lx::Rect& r, size_t entry, int32_t size);

struct AcceptCancel {
  Lx::CButton* accept = nullptr;  // the dialog's default button
  Lx::CButton* cancel = nullptr;
};
// Aceptar and Cancelar at these places; the caller binds their clicks.
AcceptCancel AddAcceptCancel(Lx::CDialog& dialog, const Palette& palette, const Lx::Rect& accept,
                             const Lx::Rect& cancel);
