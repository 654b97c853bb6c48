// SPDX-License-Identifier: GPL-3.0-or-later
// CSS-like style texts ("background-color: #1e3e74; border-radius: 6;")
// parsed into typed property maps, one map per visual state of a button.
// Malformed declarations are skipped and malformed colours become opaque
// black; nothing here reports an error.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lx/geometry.h"

namespace Lx {

enum class StyleKind : uint8_t { Color = 0, Int = 1, Float = 2, String = 3, Bool = 4 };

struct StyleValue {
  StyleKind kind = StyleKind::String;
  Color color;
  int32_t i = 0;
  float f = 0.0f;
  std::string s;
  bool b = false;

  static StyleValue OfColor(Color c);
  static StyleValue OfInt(int32_t v);
  static StyleValue OfFloat(float v);
  static StyleValue OfString(std::string v);
  static StyleValue OfBool(bool v);
};

// Property names are case-sensitive; setting an existing name replaces it.
class Style {
 public:
  void Set(const std::string& name, StyleValue value) { map_[name] = std::move(value); }
  bool Has(const std::string& name) const { return map_.count(name) != 0; }
  const StyleValue* Find(const std::string& name) const;
  size_t Count() const { return map_.size(); }

  // A colour as stored, or a string parsed as a colour; else `def`.
  Color GetColor(const std::string& name, Color def) const;
  int32_t GetInt(const std::string& name, int32_t def) const;  // integers only
  float GetFloat(const std::string& name, float def) const;    // floats and integers
  std::string GetString(const std::string& name, const std::string& def) const;
  bool GetBool(const std::string& name, bool def) const;

 private:
  std::unordered_map<std::string, StyleValue> map_;
};

enum class VisualState : uint32_t {
  Normal = 0,
  Hover = 1,
  Pressed = 2,
  Focused = 3,
  Disabled = 4,
  Checked = 5,
  CheckedHover = 6,
  CheckedPressed = 7,
};
constexpr size_t kVisualStateCount = 8;

struct StyleSet {
  std::array<Style, kVisualStateCount> states;
  Style& operator[](VisualState s) { return states[static_cast<size_t>(s)]; }
  const Style& operator[](VisualState s) const { return states[static_cast<size_t>(s)]; }
};

Style ParseStyle(std::string_view text);
Color ParseColor(std::string_view text);
// True for exactly "true", "1" or "yes".
bool ParseBool(std::string_view text);

// The ready-made look every button starts from; built on first use.
const StyleSet& DefaultStyleSet();

// Writes a button style from three colours (hex pairs), a bold flag and
// a font size; locale-independent.
std::string MakeButtonStyle(uint8_t bgR, uint8_t bgG, uint8_t bgB, uint8_t fgR, uint8_t fgG, uint8_t fgB,
                            uint8_t bdR, uint8_t bdG, uint8_t bdB, bool bold, int32_t fontSize);

}  // namespace Lx
