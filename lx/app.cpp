#include "lx/app.h"

#include "lx/window.h"

namespace Lx {
namespace {
LxApp* g_current = nullptr;
}
LxApp::LxApp(int32_t argc, char** argv) : argc_(argc), argv_(argv) {
    g_current = this;
    backend_ = CreateAppBackend();
}
LxApp::~LxApp() {
    delete mainWindow_;
    delete backend_;
    if (g_current == this) g_current = nullptr;
}
bool LxApp::OnInit() { return false; }
int32_t LxApp::OnExit() { return 0; }
int32_t LxApp::Run() { return -1; }
void LxApp::SetMainWindow(CWindow* w) { mainWindow_ = w; }
LxApp* LxApp::Current() { return g_current; }

}  // namespace Lx
