// The desktop's own open-file dialog. Declared here without platform types;
// implemented in lx/gtk/file_dialog.cpp (and scripted by the test fakes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lx {

struct FileDialogRequest {
    std::string title;        // empty: "Abrir archivo"
    std::string initialPath;  // a file whose folder opens and whose name is proposed
    std::string filter;       // patterns such as "*.pdf", separated by ";" or ","
    std::string resultPath;   // out: the chosen file
    std::string error;        // out: why no path could be returned
};

constexpr int32_t kFileChosen = 1;
constexpr int32_t kFileNotChosen = 2;

// Blocks until the user chooses (kFileChosen, path in resultPath) or
// cancels or it fails (kFileNotChosen, error set on failure).
int32_t ShowOpenFileDialog(FileDialogRequest& request);

// Extensions named by a filter text: "*.pdf; *.PDF" gives {"pdf", "PDF"}.
std::vector<std::string> FilterExtensions(const std::string& filter);
// "Archivos *.pdf, *.PDF" for {"pdf", "PDF"}.
std::string FilterName(const std::vector<std::string>& extensions);

}  // namespace Lx
