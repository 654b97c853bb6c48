// SPDX-License-Identifier: GPL-3.0-or-later
// The only place that names the GTK classes.
#include "lx/gtk/platform.h"

#include "lx/gtk/gtk_app.h"
#include "lx/gtk/gtk_window_impl.h"

namespace Lx::Gtk {

Platform MakePlatform() {
  Platform platform;
  platform.makeAppBackend = [] { return std::unique_ptr<CAppBackend>(new CGtkApp()); };
  platform.makeWindowImpl = [] { return std::unique_ptr<CWindowImpl>(new CGtkWindowImpl()); };
  platform.loadImageFile = LoadImageFile;
  platform.showOpenFileDialog = ShowOpenFileDialog;
  platform.showSaveFileDialog = ShowSaveFileDialog;
  return platform;
}

}  // namespace Lx::Gtk
