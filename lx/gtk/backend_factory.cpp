// The only place that names the GTK classes.
#include "lx/backend.h"
#include "lx/file_dialog.h"
#include "lx/image_file.h"

namespace Lx {
CAppBackend* CreateAppBackend() { return nullptr; }
CWindowImpl* CreateWindowImpl() { return nullptr; }
int32_t ShowOpenFileDialog(FileDialogRequest&) { return kFileNotChosen; }
bool LoadImageFile(const std::string&, ImageRGBA&, std::string&) { return false; }
}  // namespace Lx
