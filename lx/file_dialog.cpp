#include "lx/file_dialog.h"

namespace Lx {

std::vector<std::string> FilterExtensions(const std::string& filter) {
    std::vector<std::string> out;
    std::string piece;
    auto flush = [&] {
        if (!piece.empty()) out.push_back(piece);
        piece.clear();
    };
    for (char c : filter) {
        if (c == ';' || c == ',') {
            flush();
        } else if (c != ' ' && c != '*' && c != '.') {
            piece += c;
        }
    }
    flush();
    return out;
}

std::string FilterName(const std::vector<std::string>& extensions) {
    std::string name = "Archivos ";
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0) name += ", ";
        name += "*." + extensions[i];
    }
    return name;
}

}  // namespace Lx
