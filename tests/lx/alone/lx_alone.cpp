// SPDX-License-Identifier: GPL-3.0-or-later
// Linked with the toolkit library alone: it must link (lx calls no backend of
// its own) and, with an empty platform, fail softly everywhere a platform is
// needed. Exit 0 when it does.
#include <cstdio>
#include <string>

#include "lx/app.h"
#include "lx/file_dialog.h"
#include "lx/image_file.h"
#include "lx/window.h"

int main() {
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "lx_alone: %s\n", what);
      ++failures;
    }
  };
  Lx::LxApp app(0, nullptr, Lx::Platform{});
  check(app.Backend() == nullptr, "an empty platform gave a backend");
  check(app.Run() == -1, "Run without a backend is not -1");
  Lx::CWindow window;
  check(!window.Create(), "a window was created without a platform");
  Lx::ImageRGBA image;
  std::string error;
  check(!Lx::LoadImageFile("x.jpg", image, error) && !error.empty(),
        "image decoding did not fail with a reason");
  Lx::FileDialogRequest request;
  check(Lx::ShowOpenFileDialog(request) == Lx::kFileNotChosen && !request.error.empty(),
        "the file dialog did not fail with a reason");
  return failures == 0 ? 0 : 1;
}
