// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's own open-file and save-file dialogs. Declared here without
// platform types; the current platform (lx/platform.h) shows them: GTK's
// chooser in lx/gtk, a script in the test fakes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lx {

struct FileDialogRequest {
  std::string title;        // empty: lx_text::kOpenTitle (kSaveTitle when saving)
  std::string initialPath;  // a file whose folder opens and whose name is proposed
  std::string filter;       // patterns such as "*.pdf", separated by ";" or ","
  std::string resultPath;   // out: the chosen file
  std::string error;        // out: why no path could be returned
};

constexpr int32_t kFileChosen = 1;
constexpr int32_t kFileNotChosen = 2;

// Blocks until the user chooses (kFileChosen, path in resultPath) or
// cancels or it fails (kFileNotChosen, error set on failure, also when the
// platform has no chooser).
int32_t ShowOpenFileDialog(FileDialogRequest& request);
// The same for saving: initialPath's folder opens with its name proposed
// (the folder need not be writable; the user picks another). An existing
// file is only chosen after the chooser's own confirmation to replace it.
int32_t ShowSaveFileDialog(FileDialogRequest& request);

// A glob matching `extension` in any case: "pdf" gives "*.[pP][dD][fF]".
std::string CaseInsensitivePattern(const std::string& extension);

// Extensions named by a filter text: "*.pdf; *.PDF" gives {"pdf", "PDF"}.
std::vector<std::string> FilterExtensions(const std::string& filter);
// "Archivos *.pdf, *.PDF" for {"pdf", "PDF"}.
std::string FilterName(const std::vector<std::string>& extensions);

}  // namespace Lx
