// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: owns the main window and the platform backend,
// and runs the program's life (create, centre, show, main loop, exit).
// The most recently constructed instance is the current application, which
// modal dialogs use to reach the backend's nested loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lx/backend.h"
#include "lx/platform.h"
#include "lx/texts.h"

namespace Lx {

class CWindow;

// Printed on standard error when the platform cannot open a display, unless
// the program gives its own text (SetNoDisplayMessage).
inline constexpr const char* kNoDisplayMessage = lx_text::kNoDisplay;

class LxApp {
 public:
  // Installs `platform` as the current one (SetPlatform) and creates the
  // application backend with it.
  LxApp(int32_t argc, char** argv, Platform platform);
  LxApp(const LxApp&) = delete;
  LxApp& operator=(const LxApp&) = delete;
  virtual ~LxApp();

  // Creates, centres and shows the main window; false when there is none
  // or it cannot be created.
  virtual bool OnInit();
  // Deletes the main window; returns 0.
  virtual int32_t OnExit();

  // 0 after the main window was closed; 1 when it could not be created
  // or there is no display; -1 without a backend.
  int32_t Run();

  // Takes ownership of the top-level window.
  void SetMainWindow(CWindow* window);
  CWindow* MainWindow() const { return mainWindow_; }
  CAppBackend* Backend() const { return backend_.get(); }
  // The line Run prints when there is no display.
  void SetNoDisplayMessage(std::string text) { noDisplayMessage_ = std::move(text); }
  int32_t Argc() const { return argc_; }
  char** Argv() const { return argv_; }

  // The current application, or null.
  static LxApp* Current();

 private:
  int32_t argc_;
  char** argv_;
  CWindow* mainWindow_ = nullptr;
  std::unique_ptr<CAppBackend> backend_;
  std::string noDisplayMessage_ = kNoDisplayMessage;
};

}  // namespace Lx
