// The application object: owns the main window and the platform backend,
// and runs the program's life (create, centre, show, main loop, exit).
// The most recently constructed instance is the current application, which
// modal dialogs use to reach the backend's nested loop.
#pragma once

#include <cstdint>

#include "lx/backend.h"

namespace Lx {

class CWindow;

// Printed on standard error when the platform cannot open a display.
inline constexpr const char* kNoDisplayMessage =
    "Sellora: no se pudo abrir la pantalla (\xc2\xbf" "est\xc3\xa1 definida DISPLAY?)";

class LxApp {
public:
    // Creates the backend through CreateAppBackend.
    LxApp(int32_t argc, char** argv);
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
    CAppBackend* Backend() const { return backend_; }
    int32_t Argc() const { return argc_; }
    char** Argv() const { return argv_; }

    // The current application, or null.
    static LxApp* Current();

private:
    int32_t argc_;
    char** argv_;
    CWindow* mainWindow_ = nullptr;
    CAppBackend* backend_ = nullptr;
};

}  // namespace Lx
