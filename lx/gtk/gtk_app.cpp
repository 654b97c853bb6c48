#include "lx/gtk/gtk_app.h"

#include <gtk/gtk.h>

namespace Lx {

CGtkApp::CGtkApp() { ready_ = gtk_init_check(nullptr, nullptr) != FALSE; }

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
