#include "lx/style.h"

namespace Lx {
const StyleValue* Style::Find(const std::string& name) const {
    auto it = map_.find(name);
    return it == map_.end() ? nullptr : &it->second;
}
Color Style::GetColor(const std::string&, Color def) const { return def; }
int32_t Style::GetInt(const std::string&, int32_t def) const { return def; }
float Style::GetFloat(const std::string&, float def) const { return def; }
std::string Style::GetString(const std::string&, const std::string& def) const { return def; }
bool Style::GetBool(const std::string&, bool def) const { return def; }
Style ParseStyle(std::string_view) { return {}; }
Color ParseColor(std::string_view) { return {0, 0, 0, 255}; }
bool ParseBool(std::string_view t) { return t == "true" || t == "1" || t == "yes"; }
const StyleSet& DefaultStyleSet() { static StyleSet s; return s; }
std::string MakeButtonStyle(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t,
                            uint8_t, bool, int32_t) { return {}; }
}  // namespace Lx
