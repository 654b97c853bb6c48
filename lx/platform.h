// SPDX-License-Identifier: GPL-3.0-or-later
// The platform behind the toolkit: the factories of its application loop and
// native windows, and the services the desktop provides (image decoding, file
// choosers). A program hands one to its application object
// (LxApp app(argc, argv, Lx::Gtk::MakePlatform())); tests hand the fake one
// (tests/fakes/lx_fake_backend.h). lx itself links no platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lx/backend.h"
#include "lx/file_dialog.h"
#include "lx/image_file.h"

namespace Lx {

struct Platform {
  std::function<std::unique_ptr<CAppBackend>()> makeAppBackend;
  std::function<std::unique_ptr<CWindowImpl>()> makeWindowImpl;
  // As LoadImageFile (lx/image_file.h).
  std::function<bool(const std::string& path, ImageRGBA& image, std::string& loaderError)> loadImageFile;
  // As ShowOpenFileDialog and ShowSaveFileDialog (lx/file_dialog.h).
  std::function<int32_t(FileDialogRequest& request)> showOpenFileDialog;
  std::function<int32_t(FileDialogRequest& request)> showSaveFileDialog;
  // Further services join as members; an empty member means the platform
  // lacks the service. (Dropped files arrive through the native window,
  // CWindow::OnDropFiles.)
};

// The platform in use. The application object installs the one it is given;
// code that makes windows without one (tests, tools) installs it here. It
// stays installed until replaced. Empty members until then: no windows can
// be created, and the services report that they are missing.
void SetPlatform(Platform platform);
const Platform& CurrentPlatform();

}  // namespace Lx
