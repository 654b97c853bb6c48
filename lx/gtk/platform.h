// SPDX-License-Identifier: GPL-3.0-or-later
// The GTK 3 platform of the toolkit. A program starts with
//   Lx::LxApp app(argc, argv, Lx::Gtk::MakePlatform());
#pragma once

#include <cstdint>
#include <string>

#include "lx/platform.h"

namespace Lx::Gtk {

// The GTK application loop and windows, gdk-pixbuf decoding, GTK's file choosers.
Platform MakePlatform();

// The services behind MakePlatform (as Lx::LoadImageFile, Lx::ShowOpenFileDialog,
// Lx::ShowSaveFileDialog).
bool LoadImageFile(const std::string& path, ImageRGBA& image, std::string& loaderError);
int32_t ShowOpenFileDialog(FileDialogRequest& request);
int32_t ShowSaveFileDialog(FileDialogRequest& request);

}  // namespace Lx::Gtk
