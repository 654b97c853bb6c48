// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/app.h"

#include <cstdio>
#include <utility>

#include "lx/window.h"

namespace Lx {
namespace {

// The current application: the most recently constructed one.
LxApp* g_current = nullptr;

}  // namespace

// The most recent instance becomes current before the factory runs, so Current() already returns
// this object then. If the platform has no factory, backend_ stays null and Run returns -1.
LxApp::LxApp(int32_t argc, char** argv, Platform platform) : argc_(argc), argv_(argv) {
  g_current = this;
  SetPlatform(std::move(platform));
  if (const auto& make = CurrentPlatform().makeAppBackend) backend_ = make();
}

LxApp::~LxApp() {
  // The window goes before the backend, so it is torn down while the backend still exists.
  delete mainWindow_;
  mainWindow_ = nullptr;
  backend_.reset();
  if (g_current == this) g_current = nullptr;
}

LxApp* LxApp::Current() { return g_current; }

void LxApp::SetMainWindow(CWindow* window) {
  // Passing the window already held must not delete it.
  if (mainWindow_ != window) delete mainWindow_;
  mainWindow_ = window;
}

bool LxApp::OnInit() {
  if (!mainWindow_) return false;
  if (!mainWindow_->Create()) return false;
  mainWindow_->Center();
  mainWindow_->Show();
  return true;
}

int32_t LxApp::OnExit() {
  delete mainWindow_;
  mainWindow_ = nullptr;
  return 0;
}

int32_t LxApp::Run() {
  if (!backend_) return -1;
  if (!backend_->Ready()) {
    std::fprintf(stderr, "%s\n", noDisplayMessage_.c_str());
    OnExit();
    return 1;
  }
  if (!OnInit()) {
    OnExit();
    return 1;
  }
  const int32_t loopResult = backend_->Run();
  const int32_t exitResult = OnExit();
  // A nonzero exit result from an OnExit override wins over the loop's code.
  return exitResult != 0 ? exitResult : loopResult;
}

}  // namespace Lx
