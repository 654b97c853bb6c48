// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dlg_firmas.h"

#include "app/texts.h"
#include "lx/button.h"
#include "lx/list_view.h"
#include "lx/style.h"

namespace {

constexpr Lx::Rect kDialogRect{0, 0, 940, 520};
constexpr int32_t kButtonFontSize = 12;

}  // namespace

CDlgFirmas::CDlgFirmas(Lx::CWindow* owner, const Palette& palette, const FileReport& report)
    : Lx::CDialog(owner), palette_(palette), report_(report) {
  SetTitle(app_text::kSignaturesTitle);
  SetRect(kDialogRect);
  SetBackgroundColor(palette_[kPalWindowBackground]);
}

std::vector<std::string> CDlgFirmas::Lines(const FileReport& report) {
  std::vector<std::string> lines;
  auto split = [&lines](const std::string& text) {
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
  };
  for (const SignatureReport& signature : report.signatures) {
    split(SignatureText(signature));
    lines.emplace_back();
  }
  split(SummaryLine(report));
  return lines;
}

bool CDlgFirmas::OnCreate() {
  SetResizable(false);
  const int32_t w = rect_.width, h = rect_.height;
  list_ = CreateListView({16, 16, w - 32, h - 76});
  list_->SetViewMode(Lx::ListViewMode::Plain);
  list_->SetFollowNewRows(false);
  list_->SetAlternateShading(false);
  for (const std::string& line : Lines(report_)) list_->AddRow({line, "", {}, 0});
  list_->SetTopRow(0);
  close_ = CreateButton(app_text::kCloseButton, {w - 116, h - 48, 100, 32});
  const Lx::Color& face = palette_[kPalButtonFace];
  const Lx::Color& text = palette_[kPalButtonText];
  close_->SetStyle(Lx::MakeButtonStyle(face.r, face.g, face.b, text.r, text.g, text.b, face.r, face.g, face.b,
                                       true, kButtonFontSize));
  close_->OnClick(this, &CDlgFirmas::OnCerrar);
  SetFocus(list_);
  return true;
}

void CDlgFirmas::OnKeyDown(Lx::Key key, uint32_t) {
  if (key == Lx::Key::Escape || key == Lx::Key::Enter) OnCerrar();
}

void CDlgFirmas::OnCerrar() { EndDialog(Lx::kDialogAccepted); }
