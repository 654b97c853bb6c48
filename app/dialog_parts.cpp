// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialog_parts.h"

#include "app/texts.h"
#include "lx/button.h"
#include "lx/dialog.h"
#include "lx/label.h"
#include "lx/style.h"

namespace {

// Turns palette entries into the button styles, labels and button pair that small dialogs share.
// AddAcceptCancel creates both buttons and styles them through PaletteButtonStyle, then returns
// the pointers so that the caller can attach the clicks.
constexpr Lx::Color kWhite{255, 255, 255, 255};
constexpr int32_t kButtonFontSize = 12;

}  // namespace

std::string PaletteButtonStyle(const Palette& p, size_t face, Lx::Color text, size_t border, bool bold) {
  const Lx::Color& f = p[face];
  const Lx::Color& b = p[border];
  // Only red, green and blue are passed on; the alpha of the three colours is dropped.
  return Lx::MakeButtonStyle(f.r, f.g, f.b, text.r, text.g, text.b, b.r, b.g, b.b, bold, kButtonFontSize);
}

Lx::CLabel* AddPaletteLabel(Lx::CWindow& window, const Palette& palette, const std::string& text,
                            const Lx::Rect& r, size_t entry, int32_t size) {
  Lx::CLabel* label = window.CreateLabel(text, r);
  label->SetTextColor(palette[entry]);
  label->SetFontSize(size);
  return label;
}

AcceptCancel AddAcceptCancel(Lx::CDialog& dialog, const Palette& p, const Lx::Rect& accept,
                             const Lx::Rect& cancel) {
  AcceptCancel buttons;
  buttons.accept = dialog.CreateButton(app_text::kAcceptButton, accept);
  buttons.accept->SetStyle(PaletteButtonStyle(p, kPalButtonFace, p[kPalButtonText], kPalButtonFace, true));
  buttons.accept->SetHoverStyle(
      PaletteButtonStyle(p, kPalButtonHover, p[kPalButtonText], kPalButtonHover, false));
  dialog.SetDefaultButton(buttons.accept);
  buttons.cancel = dialog.CreateButton(app_text::kCancelButton, cancel);
  const std::string cancelStyle = PaletteButtonStyle(p, kPalCancelFace, kWhite, kPalCancelFace, false);
  buttons.cancel->SetStyle(cancelStyle);
  // The same style serves for hovering, so Cancelar does not change under the pointer, unlike
  // Aceptar, which takes the hover entry.
  buttons.cancel->SetHoverStyle(cancelStyle);
  return buttons;
}
