// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The certificate dialog's picture of where the stamp will go: the first
// stamped page, what it draws (grey), and the stamp's rectangle (blue), as
// the signature about to be made would put it.
#include <string>

#include "lx/control.h"
#include "pdf/sign/sign_pdf.h"

class CStampPreview : public Lx::CControl {
 public:
  void SetPreview(const StampPreview& preview);
  const StampPreview& Preview() const { return preview_; }
  // The page as drawn inside the control (window pixels); empty without one.
  Lx::Rect PageRect() const;
  // The stamp's rectangle as drawn; empty when the signature has none.
  Lx::Rect StampRectShown() const;

  // A picture: read out by screen readers, never in the Tab order.
  bool AcceptsFocus() const override { return false; }
  void Paint(Lx::CCanvas& canvas) override;
  // An image named by where the stamp goes ("página 1", or none).
  Lx::AccessibleInfo Describe() const override;

 private:
  StampPreview preview_;
  std::string pixels_;  // the page's ink as RGBA, built once per preview
};
