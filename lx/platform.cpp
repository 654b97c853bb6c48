#include "lx/platform.h"

#include <utility>

namespace Lx {
namespace {

Platform& Installed() {
    static Platform platform;
    return platform;
}

}  // namespace

void SetPlatform(Platform platform) { Installed() = std::move(platform); }

const Platform& CurrentPlatform() { return Installed(); }

bool LoadImageFile(const std::string& path, ImageRGBA& image, std::string& loaderError) {
    const Platform& platform = CurrentPlatform();
    if (!platform.loadImageFile) {
        image = {};
        loaderError = "no hay decodificador de imágenes";
        return false;
    }
    return platform.loadImageFile(path, image, loaderError);
}

namespace {

int32_t ShowChooser(const std::function<int32_t(FileDialogRequest&)>& chooser, FileDialogRequest& request) {
    if (!chooser) {
        request.resultPath.clear();
        request.error = "No hay diálogo de archivos en esta plataforma.";
        return kFileNotChosen;
    }
    return chooser(request);
}

}  // namespace

int32_t ShowOpenFileDialog(FileDialogRequest& request) {
    return ShowChooser(CurrentPlatform().showOpenFileDialog, request);
}

int32_t ShowSaveFileDialog(FileDialogRequest& request) {
    return ShowChooser(CurrentPlatform().showSaveFileDialog, request);
}

}  // namespace Lx
