#include "lx/utf8.h"
namespace Lx {
size_t Utf8CharBytes(uint8_t) { return 1; }
int32_t Utf8Length(std::string_view t) { return static_cast<int32_t>(t.size()); }
size_t Utf8ByteOffset(std::string_view, int32_t) { return 0; }
std::string Utf8Prefix(std::string_view, int32_t) { return {}; }
std::string Utf8Encode(uint32_t) { return {}; }
}  // namespace Lx
