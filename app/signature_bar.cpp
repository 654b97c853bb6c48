// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/signature_bar.h"

#include "app/texts.h"
#include "lx/event.h"

namespace {

constexpr int32_t kTextSize = 12;
// Serves as the margin on both sides: the state text starts this far from the left edge and the
// hint ends this far from the right one.
constexpr int32_t kTextLeft = 12;
constexpr const char* kDetailsHint = app_text::kSeeSignatures;

}  // namespace

// The switch has no default, so None breaks out to the fully transparent colour at the end.
Lx::Color SignatureBarColor(BarLevel level) {
  switch (level) {
    case BarLevel::Good: return {32, 128, 74, 255};
    case BarLevel::Warning: return {146, 88, 0, 255};    // dark amber: white text on it reads at 5.8:1
    case BarLevel::Changed: return {104, 64, 168, 255};  // violet: white text on it reads at 7.3:1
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
  // Centred vertically from the measured height: in a bar 26 high, text 14 high starts (26 - 14) /
  // 2 = 6 pixels down.
  canvas.DrawText(state_.text, {rect_.x + kTextLeft, rect_.y + (rect_.height - text.height) / 2}, white,
                  "system", kTextSize, true, false);
  // The hint has to be measured before drawing, because its left edge is worked out back from the
  // bar's right edge.
  const Lx::Size hint = canvas.MeasureText(kDetailsHint, "system", kTextSize - 1, false, true);
  canvas.DrawText(
      kDetailsHint,
      {rect_.x + rect_.width - hint.width - kTextLeft, rect_.y + (rect_.height - hint.height) / 2}, white,
      "system", kTextSize - 1, false, true);
  if (IsFocused()) {
    // Inset by 2 on each side, so the ring stays inside the bar and its colour shows around it.
    const Lx::Rect ring{rect_.x + 2, rect_.y + 2, rect_.width - 4, rect_.height - 4};
    canvas.DrawRect(ring, white, 2);
  }
}

void CSignatureBar::Click() {
  if (onClick_) {
    // Calling the local copy also keeps the callable alive if the handler assigns a new onClick_.
    auto handler = onClick_;  // it may replace the bar's state
    handler();
  }
}

void CSignatureBar::OnEvent(Lx::Event& e) {
  if (!visible_ || !enabled_) return;
  const bool inside = rect_.Contains(e.x, e.y);
  if (e.type == Lx::EventType::ButtonDown && inside) {
    // The press is only claimed here; the action waits for the release, so moving off the bar
    // before letting go cancels it.
    e.handled = true;
  } else if (e.type == Lx::EventType::ButtonUp) {
    if (e.endsPress && inside) {
      e.handled = true;
      Click();
    }
  } else if (e.type == Lx::EventType::FocusGained || e.type == Lx::EventType::FocusLost) {
    e.handled = true;
    // Focus changes nothing but the ring, which needs a repaint to appear or go.
    Invalidate();
  } else if (IsFocused() && !e.Has(Lx::Mod::Control | Lx::Mod::Alt) &&
             ((e.type == Lx::EventType::KeyDown && e.KeyCode() == Lx::Key::Enter) ||
              (e.type == Lx::EventType::Char && e.key == ' '))) {
    // Enter is taken from the key press and Space from the typed character, so each triggers one
    // click.
    e.handled = true;
    Click();
  }
}

Lx::AccessibleInfo CSignatureBar::Describe() const {
  Lx::AccessibleInfo info = CControl::Describe();
  info.role = Lx::AccessibleRole::PushButton;
  info.name = state_.text.empty() ? std::string(kDetailsHint) : state_.text;
  // A description already set on the control wins over the hint.
  if (info.description.empty()) info.description = kDetailsHint;
  info.actions = {Lx::AccessibleAction::Press};
  return info;
}

bool CSignatureBar::DoAccessibleAction(Lx::AccessibleAction action) {
  // A hidden bar refuses the press, since it has no signatures to list.
  if (action != Lx::AccessibleAction::Press || !visible_) return false;
  Click();
  return true;
}
