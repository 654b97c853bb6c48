// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/platform.h"

#include <utility>

#include "lx/texts.h"

namespace Lx {
namespace {

// Built on the first call, so a platform can be installed even during static initialisation of
// another source file.
Platform& Installed() {
  static Platform platform;
  return platform;
}

}  // namespace

void SetPlatform(Platform platform) { Installed() = std::move(platform); }

// The reference is to the one shared slot: a later SetPlatform changes what a caller still holding
// it sees.
const Platform& CurrentPlatform() { return Installed(); }

bool LoadImageFile(const std::string& path, ImageRGBA& image, std::string& loaderError) {
  const Platform& platform = CurrentPlatform();
  if (!platform.loadImageFile) {
    // Drops pixels left from an earlier load, so a failure never leaves a stale picture.
    image = {};
    loaderError = lx_text::kNoImageDecoder;
    return false;
  }
  return platform.loadImageFile(path, image, loaderError);
}

namespace {

int32_t ShowChooser(const std::function<int32_t(FileDialogRequest&)>& chooser, FileDialogRequest& request) {
  if (!chooser) {
    // A reused request may still hold the previous choice.
    request.resultPath.clear();
    request.error = lx_text::kNoFileDialog;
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
