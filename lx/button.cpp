// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/button.h"

#include <algorithm>

#include "lx/window.h"

namespace Lx {
namespace {

// Draws a push button from one style per visual state and turns mouse, keyboard and accessibility
// input into one click handler call. SetStyle and SetHoverStyle fill the style set in advance.
// Events and Paint call Recompute to pick the current state, and Paint then looks up that state's
// style and falls back to the constants below for missing properties. Every route to a click ends
// in Click.
constexpr Color kDefaultFill{220, 220, 220, 255};
constexpr Color kDefaultBorder{180, 180, 180, 255};
constexpr Color kDefaultFocus{0, 120, 215, 255};
constexpr Color kDarkText{13, 24, 44, 255};
constexpr Color kLightText{255, 255, 255, 255};
constexpr double kLightTextBelowLuma = 140.0;
// Derived looks of a style without its own hover style.
constexpr Color kHoverWithoutFill{231, 236, 245, 255};
constexpr Color kPressedWithoutFill{214, 222, 237, 255};
constexpr int kHoverLighten = 18;
constexpr int kPressedDarken = 22;
constexpr float kFocusRingWidth = 1.5f;
constexpr int32_t kFocusRingInset = 2;
constexpr Color kDefaultMark{13, 24, 44, 255};
constexpr float kDefaultMarkWidth = 2.0f;

// Moves the three colour channels by delta and keeps alpha. Clamping stops wraparound: 250 + 18
// gives 255, not 12.
Color Shift(Color c, int delta) {
  auto ch = [delta](uint8_t v) { return static_cast<uint8_t>(std::clamp(v + delta, 0, 255)); };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

}  // namespace

CButton::CButton(std::string caption) : caption_(std::move(caption)), styles_(DefaultStyleSet()) {
  // A starting size, which holds until the rectangle is set.
  rect_ = {0, 0, 100, 32};
}

void CButton::SetText(const std::string& caption) {
  caption_ = caption;
  Invalidate();
}

void CButton::SetStyle(const std::string& styleText) {
  const Style m = ParseStyle(styleText);
  for (VisualState s :
       {VisualState::Normal, VisualState::Focused, VisualState::Disabled, VisualState::Checked}) {
    styles_[s] = m;
  }
  // There are three cases. With an explicit hover style, Hover and Pressed both stay as they are.
  // With hoverFollowsNormal_, both copy the new look. Otherwise both are derived from the
  // background: a grey of 220 becomes 238 for hover and 198 for pressed.
  if (!hoverStyleSet_ && !hoverFollowsNormal_) {
    Style hover = m, pressed = m;
    if (!m.Has("background-color")) {
      hover.Set("background-color", StyleValue::OfColor(kHoverWithoutFill));
      pressed.Set("background-color", StyleValue::OfColor(kPressedWithoutFill));
    } else {
      const Color bg = m.GetColor("background-color", kDefaultFill);
      hover.Set("background-color", StyleValue::OfColor(Shift(bg, kHoverLighten)));
      pressed.Set("background-color", StyleValue::OfColor(Shift(bg, -kPressedDarken)));
    }
    styles_[VisualState::Hover] = hover;
    styles_[VisualState::Pressed] = pressed;
  } else if (!hoverStyleSet_) {
    styles_[VisualState::Hover] = m;
    styles_[VisualState::Pressed] = m;
  }
  // Copied last, so the checked variants pick up whichever case applied above.
  styles_[VisualState::CheckedHover] = styles_[VisualState::Hover];
  styles_[VisualState::CheckedPressed] = styles_[VisualState::Pressed];
  Invalidate();
}

void CButton::SetHoverStyle(const std::string& styleText) {
  if (!styleText.empty()) {
    styles_[VisualState::Hover] = ParseStyle(styleText);
    hoverStyleSet_ = true;
  } else {
    hoverStyleSet_ = false;
    // This flag makes later SetStyle calls copy the normal look into Hover and Pressed instead of
    // deriving shades. Pressed itself does not change until such a call.
    hoverFollowsNormal_ = true;
    styles_[VisualState::Hover] = styles_[VisualState::Normal];
  }
  styles_[VisualState::CheckedHover] = styles_[VisualState::Hover];
  Invalidate();
}

// The order of the tests is the priority: disabled, pressed, hovered, focused, normal. A focused
// button under the pointer therefore shows its hover look. The checked states are never chosen
// here.
void CButton::Recompute() {
  if (!enabled_) {
    state_ = VisualState::Disabled;
  } else if (IsPressed()) {
    state_ = VisualState::Pressed;
  } else if (IsHovered()) {
    state_ = VisualState::Hover;
  } else if (IsFocused()) {
    state_ = VisualState::Focused;
  } else {
    state_ = VisualState::Normal;
  }
}

Color CButton::DefaultTextColor(Color bg) {
  // With a fully transparent fill the text sits on whatever is behind the button, so that colour
  // decides the contrast. If it is transparent too, dark text is used.
  const Color under = bg.a != 0 ? bg : GetBackgroundColor();
  if (under.a == 0) return kDarkText;
  return Luma(under) < kLightTextBelowLuma ? kLightText : kDarkText;
}

void CButton::Paint(CCanvas& canvas) {
  Recompute();  // the enabled flag may have changed since the last event
  const Style& s = styles_[state_];
  const Color bg = s.GetColor("background-color", kDefaultFill);
  const Color border = s.GetColor("border-color", kDefaultBorder);
  const float radius = s.GetFloat("border-radius", 4.0f);
  const float width = s.GetFloat("border-width", 1.0f);
  // A "color" in the style wins; the contrast choice is only the fallback.
  const Color text = s.Has("color") ? s.GetColor("color", kDarkText) : DefaultTextColor(bg);
  // A fully transparent fill is skipped, but the border and caption are still drawn.
  if (bg.a != 0) {
    if (radius > 0) {
      canvas.FillRoundRect(rect_, bg, radius);
    } else {
      canvas.FillRect(rect_, bg);
    }
  }
  if (width > 0) {
    if (radius > 0) {
      canvas.DrawRoundRect(rect_, border, radius, width);
    } else {
      canvas.DrawRect(rect_, border, width);
    }
  }
  PaintCaption(canvas, s, text);
  const CWindow* window = GetWindow();
  if (window && window->DefaultButton() == this && enabled_) {
    // The default button (Enter presses it) wears a second, outer border.
    canvas.DrawRoundRect({rect_.x - 1, rect_.y - 1, rect_.width + 2, rect_.height + 2}, kDefaultMark,
                         radius + 1, kDefaultMarkWidth);
  }
  // The ring also depends on the border, so a style with border-width 0 shows no focus ring. It
  // lies 2 units inside each edge: a 100 by 32 button gets a 96 by 28 ring, and a corner radius of
  // 4 becomes 2.
  if (IsFocused() && enabled_ && width > 0) {
    const Color ring = s.GetColor("focus-color", kDefaultFocus);
    const Rect r{rect_.x + kFocusRingInset, rect_.y + kFocusRingInset, rect_.width - 2 * kFocusRingInset,
                 rect_.height - 2 * kFocusRingInset};
    if (radius > 0) {
      canvas.DrawRoundRect(r, ring, radius - kFocusRingInset, kFocusRingWidth);
    } else {
      canvas.DrawRect(r, ring, kFocusRingWidth);
    }
  }
}

void CButton::PaintCaption(CCanvas& canvas, const Style& s, Color textColor) {
  if (caption_.empty()) return;
  std::string family = s.GetString("font-family", "");
  if (family.empty()) family = "system";
  const int32_t size = s.GetInt("font-size", 14);
  const bool bold = s.GetBool("font-weight-bold", false);
  const bool italic = s.GetBool("font-style-italic", false);
  const Size m = canvas.MeasureText(caption_, family, size, bold, italic);
  // Centres the measured text. A caption wider than the button gets a negative offset and sticks
  // out equally on both sides, as nothing clips it here.
  const Point at{rect_.x + (rect_.width - m.width) / 2, rect_.y + (rect_.height - m.height) / 2};
  canvas.DrawText(caption_, at, textColor, family, size, bold, italic);
}

void CButton::Click() {
  if (onClick_) {
    // A copy: the handler may rebind or delete what it belongs to.
    auto handler = onClick_;
    handler();
  }
}

void CButton::OnEvent(Event& e) {
  const bool inside = rect_.Contains(e.x, e.y);
  switch (e.type) {
    case EventType::MouseMove:
      // While the button is pressed it claims moves outside its rectangle too, so the drag stays
      // with it.
      if (inside || IsPressed()) e.handled = true;
      Recompute();
      break;
    case EventType::ButtonDown:
      if (!inside) break;
      e.handled = true;
      Recompute();
      break;
    case EventType::ButtonUp:
      Recompute();
      // Only a release that ends this button's press counts. Dragging off before releasing claims
      // the event but does not click, which lets the user back out.
      if (e.endsPress) {
        e.handled = true;
        if (inside) Click();
      }
      break;
    case EventType::FocusGained:
    case EventType::FocusLost:
      e.handled = true;
      Recompute();
      break;
    case EventType::KeyDown:
      // Enter presses the focused button itself, never the window's
      // default action behind it (Enter on "Cancelar" cancels).
      if (e.KeyCode() == Key::Enter && IsFocused() && enabled_ && !e.Has(Mod::Control | Mod::Alt)) {
        // Marked before Click, because the handler may delete this button; no member is touched
        // after Click returns.
        e.handled = true;
        Click();
      }
      break;
    case EventType::Char:
      // Space clicks a focused button, so every command is reachable
      // from the keyboard (Tab, then Space).
      if (e.key == ' ' && IsFocused() && enabled_ && !e.Has(Mod::Control | Mod::Alt)) {
        e.handled = true;
        Click();
      }
      break;
    default: break;
  }
}

AccessibleInfo CButton::Describe() const {
  AccessibleInfo info = CControl::Describe();
  info.role = AccessibleRole::PushButton;
  // A name from the base description takes precedence over the caption.
  if (info.name.empty()) info.name = caption_;
  info.actions = {AccessibleAction::Press};
  return info;
}

bool CButton::DoAccessibleAction(AccessibleAction action) {
  // A disabled or hidden button refuses, so the caller learns that nothing was pressed.
  if (action != AccessibleAction::Press || !enabled_ || !visible_) return false;
  Click();
  return true;
}

}  // namespace Lx
