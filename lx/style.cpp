// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/style.h"

#include <charconv>
#include <cstdlib>
#include <map>

#include "base/ascii.h"
#include "base/decimal.h"

namespace Lx {
namespace {

// Style text becomes typed values in one pass: ParseStyle cuts it at each ';', ParseDeclaration
// splits name from value, and ParseValue picks the kind from how the value looks and, for colours,
// from the property name. The kind is fixed at that moment, and the getters check it later,
// returning the caller's default when it does not suit them. The default look goes through the
// same parser, applied to fixed texts, and MakeButtonStyle goes the other way, writing a text in
// this syntax.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Colour names a value may be without a colour-like property name.
bool IsColorWord(const std::string& lower) {
  static const char* const kWords[] = {"white", "black", "green", "transparent",
                                       "red",   "blue",  "gray",  "grey"};
  for (const char* w : kWords) {
    if (lower == w) return true;
  }
  return false;
}

// The prefix tests are case-sensitive while the colour words are not. The property name is the
// last resort: with "color" anywhere in it, whatever the value is goes to ParseColor, so
// "border-color: 7" is not stored as an integer.
bool LooksLikeColor(std::string_view name, std::string_view value) {
  if (StartsWith(value, "#") || StartsWith(value, "rgb")) return true;
  if (IsColorWord(ToLowerAscii(value))) return true;
  return name.find("color") != std::string_view::npos;
}

// An optional sign, then decimal digits with at most one '.', at least one digit.
bool IsNumber(std::string_view v) {
  // A leading sign is skipped without being counted, so "-" alone ends with no digits and is
  // refused, while "-.5" and "5." both pass.
  size_t i = (!v.empty() && (v[0] == '+' || v[0] == '-')) ? 1 : 0;
  int digits = 0, dots = 0;
  for (; i < v.size(); ++i) {
    if (v[i] == '.') {
      if (++dots > 1) return false;
    } else if (v[i] >= '0' && v[i] <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  return digits > 0;
}

// Expects text that IsNumber accepted. The '.' alone decides the kind: "6" is stored as Int and
// "6.0" as Float, which GetInt will not return.
StyleValue NumberValue(std::string_view v) {
  const std::string s(v);
  if (v.find('.') != std::string_view::npos) {
    // from_chars: the user's locale (GTK sets it) must not turn '.' into ','.
    float f = 0.0f;
    // from_chars takes a leading '-' but not a '+', so "+1.5" is read from its '1'.
    const char* b = s.data() + (s[0] == '+' ? 1 : 0);
    std::from_chars(b, s.data() + s.size(), f);
    return StyleValue::OfFloat(f);
  }
  // Base 10 is fixed, so "010" is ten and not octal eight.
  return StyleValue::OfInt(static_cast<int32_t>(std::strtol(s.c_str(), nullptr, 10)));
}

// The order of the tests decides ambiguous values. Colours come first, so "white" is a Color under
// any property name and GetString would return its default for it. `value` must not be empty,
// because its first character is read; ParseDeclaration sees to that.
StyleValue ParseValue(std::string_view name, std::string_view value) {
  if (LooksLikeColor(name, value)) return StyleValue::OfColor(ParseColor(value));
  // ParseBool accepts more than these two words, but here "1" becomes an Int and "yes" a String,
  // so GetBool answers with its default for both.
  if (value == "true" || value == "false") return StyleValue::OfBool(ParseBool(value));
  // Quoting keeps text from being read as a number or boolean: '13' in quotes is the string 13.
  if (value[0] == '\'' || value[0] == '"') {
    // For a lone quote character, size() - 2 would wrap around to a huge length, so it is stored
    // as it stands.
    if (value.size() < 2) return StyleValue::OfString(std::string(value));
    return StyleValue::OfString(std::string(value.substr(1, value.size() - 2)));
  }
  if (IsNumber(value)) return NumberValue(value);
  return StyleValue::OfString(std::string(value));
}

void ParseDeclaration(std::string_view decl, Style& style) {
  const size_t colon = decl.find(':');
  // The first colon splits, so a value may hold more of them: "a: b:c" gives name "a" and value
  // "b:c".
  if (colon == std::string_view::npos) return;
  std::string_view name = TrimAsciiSpace(decl.substr(0, colon));
  std::string_view value = TrimAsciiSpace(decl.substr(colon + 1));
  while (!value.empty() && value.back() == ';') value.remove_suffix(1);
  value = TrimAsciiSpace(value);
  // Dropping an empty value here is what lets ParseValue read value[0].
  if (name.empty() || value.empty()) return;
  style.Set(std::string(name), ParseValue(name, value));
}

}  // namespace

// Each factory sets `kind` and its one matching field; the rest keep their defaults. A reader must
// therefore check `kind` before it uses a field.
StyleValue StyleValue::OfColor(Color c) {
  StyleValue v;
  v.kind = StyleKind::Color;
  v.color = c;
  return v;
}
StyleValue StyleValue::OfInt(int32_t i) {
  StyleValue v;
  v.kind = StyleKind::Int;
  v.i = i;
  return v;
}
StyleValue StyleValue::OfFloat(float f) {
  StyleValue v;
  v.kind = StyleKind::Float;
  v.f = f;
  return v;
}
StyleValue StyleValue::OfString(std::string s) {
  StyleValue v;
  v.kind = StyleKind::String;
  v.s = std::move(s);
  return v;
}
StyleValue StyleValue::OfBool(bool b) {
  StyleValue v;
  v.kind = StyleKind::Bool;
  v.b = b;
  return v;
}

// The pointer leads into the map. Adding other properties does not move it, but setting the same
// name changes the value behind it, and it ends with the Style.
const StyleValue* Style::Find(const std::string& name) const {
  auto it = map_.find(name);
  return it == map_.end() ? nullptr : &it->second;
}

Color Style::GetColor(const std::string& name, Color def) const {
  const StyleValue* v = Find(name);
  if (v && v->kind == StyleKind::Color) return v->color;
  // A quoted colour under a name without "color" was stored as a string, and is parsed anew on
  // every call.
  if (v && v->kind == StyleKind::String) return ParseColor(v->s);
  return def;
}

int32_t Style::GetInt(const std::string& name, int32_t def) const {
  const StyleValue* v = Find(name);
  return v && v->kind == StyleKind::Int ? v->i : def;
}

// Integers are accepted too, so "border-width: 1" reads as 1.0. GetInt does not do the reverse.
float Style::GetFloat(const std::string& name, float def) const {
  const StyleValue* v = Find(name);
  if (v && v->kind == StyleKind::Float) return v->f;
  if (v && v->kind == StyleKind::Int) return static_cast<float>(v->i);
  return def;
}

std::string Style::GetString(const std::string& name, const std::string& def) const {
  const StyleValue* v = Find(name);
  return v && v->kind == StyleKind::String ? v->s : def;
}

bool Style::GetBool(const std::string& name, bool def) const {
  const StyleValue* v = Find(name);
  return v && v->kind == StyleKind::Bool ? v->b : def;
}

Style ParseStyle(std::string_view text) {
  Style style;
  while (!text.empty()) {
    const size_t semi = text.find(';');
    // With no ';' left, `semi` is npos and substr takes the whole rest, so the last declaration
    // needs no terminator.
    ParseDeclaration(text.substr(0, semi), style);
    // Without this exit, npos + 1 would wrap to 0, nothing would be removed and the loop would not
    // end.
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return style;
}

bool ParseBool(std::string_view t) { return t == "true" || t == "1" || t == "yes"; }

namespace {

// Ready-made looks of the default theme.
constexpr const char* kNormalLook =
    "background-color: rgba(240,240,242,1); color: rgba(13,24,44,1); border-color: "
    "rgba(200,200,210,1); border-width: 1; border-radius: 6; font-size: 13; "
    "font-weight-bold: false; font-family: sans-serif;";
constexpr const char* kHoverLook =
    "background-color: rgba(229,233,240,1); color: rgba(13,24,44,1); border-color: "
    "rgba(170,175,190,1); border-width: 1; border-radius: 6; font-size: 13; "
    "font-weight-bold: false; font-family: sans-serif;";
constexpr const char* kPressedLook =
    "background-color: rgba(9,89,204,1); color: rgba(255,255,255,1); border-color: "
    "rgba(9,89,204,1); border-width: 1; border-radius: 6; font-size: 13; "
    "font-weight-bold: true; font-family: sans-serif;";
constexpr const char* kDisabledLook =
    "background-color: rgba(245,245,247,1); color: rgba(150,155,165,1); border-color: "
    "rgba(225,225,230,1); border-width: 1; border-radius: 6; font-size: 13; "
    "font-weight-bold: false; font-family: sans-serif;";

// Fills all eight states, so no lookup by VisualState finds an empty Style. A state added to the
// enum needs its line here as well as a larger kVisualStateCount.
StyleSet BuildDefaultSet() {
  StyleSet set;
  const Style normal = ParseStyle(kNormalLook);
  const Style pressed = ParseStyle(kPressedLook);
  set[VisualState::Normal] = normal;
  set[VisualState::Focused] = normal;
  set[VisualState::Hover] = ParseStyle(kHoverLook);
  set[VisualState::Pressed] = pressed;
  set[VisualState::Checked] = pressed;
  set[VisualState::CheckedHover] = pressed;
  set[VisualState::CheckedPressed] = pressed;
  set[VisualState::Disabled] = ParseStyle(kDisabledLook);
  return set;
}

}  // namespace

const StyleSet& DefaultStyleSet() {
  // Themes by name; only "default" exists. Built once, lives until exit.
  static const std::map<std::string, StyleSet> themes{{"default", BuildDefaultSet()}};
  // The map is const, which rules out operator[]; at() would throw for a name that is not in it.
  return themes.at("default");
}

std::string MakeButtonStyle(uint8_t bgR, uint8_t bgG, uint8_t bgB, uint8_t fgR, uint8_t fgG, uint8_t fgB,
                            uint8_t bdR, uint8_t bdG, uint8_t bdB, bool bold, int32_t fontSize) {
  auto hex = [](std::initializer_list<uint8_t> rgb) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s = "#";
    for (uint8_t v : rgb) {
      // High half first, and two digits even for small values: 9, 89, 204 gives "#0959cc".
      s += kDigits[v >> 4];
      s += kDigits[v & 0xF];
    }
    return s;
  };
  std::string out = "background-color:" + hex({bgR, bgG, bgB}) + "; color:" + hex({fgR, fgG, fgB}) +
                    "; border-color:" + hex({bdR, bdG, bdB}) + "; border-width:1; border-radius:6; ";
  // The property is left out when not bold, so a reader of the parsed style gets its own default
  // for it.
  if (bold) out += "font-weight-bold:true; ";
  out += "font-size:" + Decimal(fontSize) + ";";
  return out;
}

}  // namespace Lx
