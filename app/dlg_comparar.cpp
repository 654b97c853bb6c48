// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dlg_comparar.h"

#include <algorithm>
#include <memory>

#include "app/texts.h"
#include "lx/button.h"
#include "lx/canvas.h"
#include "lx/label.h"
#include "lx/style.h"

namespace {

// Shows one rendered page at a fixed size above a summary line and a close button. The constructor
// takes over the image and the summary; OnCreate then lays the controls out from the dialog's
// rectangle and hands the image to CPageImage, which scales it on each paint. The button, Escape
// and Enter all end in OnCerrar, so there is a single outcome.
constexpr Lx::Rect kDialogRect{0, 0, 760, 820};
constexpr int32_t kButtonFontSize = 12;

// The page image, scaled to fit and centred.
class CPageImage : public Lx::CControl {
 public:
  explicit CPageImage(const Lx::Pdf::PageImage& page) : page_(page) {}

  // A picture of the page for assistive technology; the keys act on the
  // dialog, so it takes no focus.
  Lx::AccessibleInfo Describe() const override {
    Lx::AccessibleInfo info = Lx::CControl::Describe();
    info.role = Lx::AccessibleRole::DocumentPage;
    return info;
  }
  bool AcceptsFocus() const override { return false; }

  void Paint(Lx::CCanvas& canvas) override {
    // An empty page has nothing to draw and would divide by zero in the scale below.
    if (page_.width <= 0 || page_.height <= 0) return;
    // The smaller ratio keeps the whole page visible: a 1000 x 2000 page in the 728 x 720 area
    // scales by 0.36 to 360 x 720, with 184 pixels free on each side.
    const double scale = std::min(static_cast<double>(rect_.width) / page_.width,
                                  static_cast<double>(rect_.height) / page_.height);
    const int32_t w = static_cast<int32_t>(page_.width * scale),
                  h = static_cast<int32_t>(page_.height * scale);
    canvas.DrawImageRGBA(page_.pixels.data(), page_.width, page_.height,
                         {rect_.x + (rect_.width - w) / 2, rect_.y + (rect_.height - h) / 2, w, h});
  }

 private:
  // A reference, not a copy: the image must outlive every paint, which is why OnCreate passes the
  // dialog's own page_.
  const Lx::Pdf::PageImage& page_;
};

}  // namespace

CDlgComparar::CDlgComparar(Lx::CWindow* owner, const Palette& palette, const std::string& title,
                           Lx::Pdf::PageImage page, std::string summary)
    : Lx::CDialog(owner), palette_(palette), page_(std::move(page)), summary_(std::move(summary)) {
  SetTitle(title);
  SetRect(kDialogRect);
  SetBackgroundColor(palette_[kPalWindowBackground]);
}

bool CDlgComparar::OnCreate() {
  SetResizable(false);
  const int32_t w = rect_.width, h = rect_.height;
  auto* image = AddControl(std::make_unique<CPageImage>(page_));
  // With a height of 820 the image ends at 736, the label starts at 744 and the button ends at
  // 804, 16 above the edge.
  image->SetRect({16, 16, w - 32, h - 100});
  image->SetAccessibleName(app_text::kComparedPageName);
  image->SetAccessibleDescription(summary_);
  label_ = CreateLabel(summary_, {16, h - 76, w - 32, 20});
  close_ = CreateButton(app_text::kCloseButton, {w - 116, h - 48, 100, 32});
  const Lx::Color& face = palette_[kPalButtonFace];
  const Lx::Color& text = palette_[kPalButtonText];
  close_->SetStyle(Lx::MakeButtonStyle(face.r, face.g, face.b, text.r, text.g, text.b, face.r, face.g, face.b,
                                       true, kButtonFontSize));
  close_->OnClick(this, &CDlgComparar::OnCerrar);
  SetFocus(close_);
  return true;
}

void CDlgComparar::OnKeyDown(Lx::Key key, uint32_t) {
  if (key == Lx::Key::Escape || key == Lx::Key::Enter) OnCerrar();
}

void CDlgComparar::OnCerrar() { EndDialog(Lx::kDialogAccepted); }
