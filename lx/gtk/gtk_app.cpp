// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/gtk/gtk_app.h"

#include <gtk/gtk.h>

#include <cstdlib>

namespace Lx {
namespace {

// Opening the display makes GDK probe GLX to choose GL-capable visuals,
// which loads the whole OpenGL stack (about 100 ms with a software
// renderer). Nothing here draws with OpenGL, so the probe is switched off
// for GDK's start-up only; a GDK_GL the user set is left as it is, and the
// variable is gone again before any command is run.
constexpr const char* kGdkGlVariable = "GDK_GL";
constexpr const char* kGdkGlDisable = "disable";

bool InitGtkWithoutGlProbe() {
  const bool ours = std::getenv(kGdkGlVariable) == nullptr && setenv(kGdkGlVariable, kGdkGlDisable, 0) == 0;
  const bool ready = gtk_init_check(nullptr, nullptr) != FALSE;
  if (ours) unsetenv(kGdkGlVariable);
  return ready;
}

}  // namespace

CGtkApp::CGtkApp() { ready_ = InitGtkWithoutGlProbe(); }

int32_t CGtkApp::Run() {
  quit_.exchange(false);
  exitCode_ = 0;
  gtk_main();
  // Let every event still pending (the destroyed window's last signals) run.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return exitCode_;
}

void CGtkApp::Quit(int32_t exitCode) {
  exitCode_ = exitCode;
  quit_.exchange(true);
  if (gtk_main_level() != 0) gtk_main_quit();
}

bool CGtkApp::RunModal(const std::atomic<bool>* done) {
  while (true) {
    if (done->load() || quit_.load()) return true;
    if (gtk_events_pending()) {
      gtk_main_iteration_do(FALSE);
      if (done->load()) return true;
      continue;
    }
    gtk_main_iteration_do(TRUE);
  }
}

}  // namespace Lx
