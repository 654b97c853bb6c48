// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/signature_bar.h"

#include "app/texts.h"
#include "lx/event.h"

namespace {

constexpr int32_t kTextSize = 12;
constexpr int32_t kTextLeft = 12;
constexpr const char* kDetailsHint = app_text::kSeeSignatures;

}  // namespace

Lx::Color SignatureBarColor(BarLevel level) {
  switch (level) {
    case BarLevel::Good: return {32, 128, 74, 255};
    case BarLevel::Warning: return {196, 132, 18, 255};
    case BarLevel::Changed: return {104, 64, 168, 255};
    case BarLevel::Bad: return {184, 40, 40, 255};
    case BarLevel::None: break;
  }
  return {0, 0, 0, 0};
}

void CSignatureBar::SetState(const BarState& state) {
  state_ = state;
  SetVisible(state.level != BarLevel::None);
  Invalidate();
}

void CSignatureBar::Paint(Lx::CCanvas& canvas) {
  if (state_.level == BarLevel::None) return;
  const Lx::Color white{255, 255, 255, 255};
  canvas.FillRect(rect_, SignatureBarColor(state_.level));
  const Lx::Size text = canvas.MeasureText(state_.text, "system", kTextSize, true, false);
  canvas.DrawText(state_.text, {rect_.x + kTextLeft, rect_.y + (rect_.height - text.height) / 2}, white,
                  "system", kTextSize, true, false);
  const Lx::Size hint = canvas.MeasureText(kDetailsHint, "system", kTextSize - 1, false, true);
  canvas.DrawText(
      kDetailsHint,
      {rect_.x + rect_.width - hint.width - kTextLeft, rect_.y + (rect_.height - hint.height) / 2}, white,
      "system", kTextSize - 1, false, true);
}

void CSignatureBar::OnEvent(Lx::Event& e) {
  if (!visible_ || !enabled_) return;
  const bool inside = rect_.Contains(e.x, e.y);
  if (e.type == Lx::EventType::ButtonDown && inside) {
    pressed_ = true;
    e.handled = true;
  } else if (e.type == Lx::EventType::ButtonUp) {
    const bool click = pressed_ && inside;
    pressed_ = false;
    if (click && onClick_) {
      e.handled = true;
      onClick_();
    }
  }
}
