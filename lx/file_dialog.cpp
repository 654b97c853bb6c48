#include "lx/file_dialog.h"
namespace Lx {
std::vector<std::string> FilterExtensions(const std::string&) { return {}; }
std::string FilterName(const std::vector<std::string>&) { return {}; }
}  // namespace Lx
