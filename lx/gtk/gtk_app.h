// SPDX-License-Identifier: GPL-3.0-or-later
// The GTK application backend: the main loop, quit, and the nested loop
// modal dialogs run in. Declared without GTK types.
#pragma once

#include <atomic>
#include <cstdint>

#include "lx/backend.h"

namespace Lx {

class CGtkApp : public CAppBackend {
 public:
  // Initialises GTK without the program's command line.
  CGtkApp();

  int32_t Run() override;
  void Quit(int32_t exitCode) override;
  bool RunModal(const std::atomic<bool>* done) override;
  // False when GTK could not open a display.
  bool Ready() const override { return ready_; }

 private:
  int32_t exitCode_ = 0;
  std::atomic<bool> quit_{false};
  bool ready_ = false;
};

}  // namespace Lx
